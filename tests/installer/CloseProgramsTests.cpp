// The setup's end of running programs, on played processes: which are asked to end, in which
// order of checks, and what each program's result is.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "installer/CloseProgram.h"

namespace {

constexpr DWORD OwnSession = 1, OtherSession = 2, TimeoutMs = 20000;
constexpr ULONGLONG Start = 5000;

// Processes by file name; those in Stubborn ignore WM_CLOSE, those in Gone ended before asked.
class TPlayedProcesses : public TProcesses {
public:
  std::map<std::wstring, std::vector<TRunningCopy>> Running;
  std::set<DWORD> Stubborn, Gone;
  std::vector<DWORD> Asked;
  std::set<ULONGLONG> Deadlines;

  std::vector<TRunningCopy> Copies(const std::wstring& FileName) override { return Running[FileName]; }
  DWORD OwnSession() override { return ::OwnSession; }
  bool AskToEnd(DWORD ProcessId) override {
    if (Gone.count(ProcessId)) return false;
    Asked.push_back(ProcessId);
    return true;
  }
  bool WaitForEnd(DWORD ProcessId, ULONGLONG Deadline) override {
    Deadlines.insert(Deadline);
    return !Stubborn.count(ProcessId);
  }
  ULONGLONG Now() override { return Start; }
};

using R = TCloseResult;

struct TCase {
  const char* Title;
  std::vector<TRunningCopy> Caster, Point;
  std::set<DWORD> Stubborn, Gone;
  std::vector<R> Results;
  std::vector<DWORD> Asked;
};

const TCase Cases[] = {
    {"nothing runs", {}, {}, {}, {}, {R::NotRunning, R::NotRunning}, {}},
    {"both end", {{11, OwnSession}}, {{21, OwnSession}}, {}, {}, {R::Closed, R::Closed}, {11, 21}},
    {"one not running", {}, {{21, OwnSession}}, {}, {}, {R::NotRunning, R::Closed}, {21}},
    // Known before anything ends: the first program is left running.
    {"the second in another session", {{11, OwnSession}}, {{21, OtherSession}}, {}, {},
     {R::LeftRunning, R::InOtherSession}, {}},
    {"one of two copies in another session", {{11, OwnSession}, {12, OtherSession}}, {}, {}, {},
     {R::InOtherSession, R::NotRunning}, {}},
    // Both are asked before either is waited for, so that they end side by side.
    {"the second does not end", {{11, OwnSession}}, {{21, OwnSession}}, {21}, {}, {R::Closed, R::StillRunning},
     {11, 21}},
    {"one of two copies does not end", {{11, OwnSession}, {12, OwnSession}}, {}, {12}, {},
     {R::StillRunning, R::NotRunning}, {11, 12}},
    {"ended before it was asked", {{11, OwnSession}}, {}, {}, {11}, {R::NotRunning, R::NotRunning}, {}},
};

TEST(ClosePrograms, EachCase) {
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Title);
    TPlayedProcesses Processes;
    Processes.Running = {{L"echocaster.exe", Case.Caster}, {L"echopoint.exe", Case.Point}};
    Processes.Stubborn = Case.Stubborn;
    Processes.Gone = Case.Gone;
    EXPECT_EQ(ClosePrograms({L"echocaster.exe", L"echopoint.exe"}, TimeoutMs, Processes), Case.Results);
    EXPECT_EQ(Processes.Asked, Case.Asked);
    // One time limit for all, not one each.
    if (!Processes.Deadlines.empty()) {
      EXPECT_EQ(Processes.Deadlines, std::set<ULONGLONG>{Start + TimeoutMs});
    }
  }
}

}  // namespace
