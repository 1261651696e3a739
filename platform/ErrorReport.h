#pragma once
// Where an exception that leaves an event handler ends up. The application installs its
// message box; until then (and in tests that install their own) the report is replaceable.
#include <exception>
#include <functional>

using TErrorReport = std::function<void(const std::exception& E)>;

// Returns the report that was installed before.
TErrorReport SetErrorReport(TErrorReport Report);

// Hands E to the installed report; without one, E goes to an attached debugger.
void ReportError(const std::exception& E);

// Runs Handler; an exception that leaves it is reported instead of propagating.
template <typename F>
void RunReported(F&& Handler) {
  try {
    Handler();
  } catch (const std::exception& E) {
    ReportError(E);
  }
}
