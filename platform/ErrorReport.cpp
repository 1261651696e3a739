#include "platform/ErrorReport.h"

#include <windows.h>

#include <utility>

namespace {
TErrorReport& InstalledReport() {
  static TErrorReport Report;
  return Report;
}
}  // namespace

TErrorReport SetErrorReport(TErrorReport Report) { return std::exchange(InstalledReport(), std::move(Report)); }

void ReportError(const std::exception& E) {
  if (InstalledReport()) {
    InstalledReport()(E);
  } else {
    OutputDebugStringA(E.what());
  }
}
