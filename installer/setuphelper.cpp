// setuphelper: the installer's hands for running programs; embedded in the setup, not installed.
//
//   setuphelper close FILE.exe...  ends the running copies of those programs with WM_CLOSE and
//                                  waits for them, printing "FILE.exe: RESULT" for each (ended,
//                                  not running, did not end, runs in another session, left
//                                  running); exit code 0: each ended or was not running, 2: one
//                                  still ran after 20 s, 3: one runs in another session (none
//                                  was asked to end)
//   setuphelper start PATH         starts the program for the user at the desktop, never with
//                                  the setup's rights (installer/StartForUser.h); exit code 0:
//                                  through the desktop's shell, 1: as the console's user, 2:
//                                  with its own rights, which are a plain user's, 3: not started
// Any other failure prints its reason and gives exit code 4.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "installer/CloseProgram.h"
#include "installer/StartForUser.h"
#include "support/Exception.h"
#include "support/Utf8.h"
#include "support/win/CodePage.h"

namespace {

constexpr DWORD CloseTimeoutMs = 20000;

const char* ResultText(TCloseResult Result) {
  switch (Result) {
    case TCloseResult::NotRunning: return "not running";
    case TCloseResult::Closed: return "ended";
    case TCloseResult::StillRunning: return "did not end";
    case TCloseResult::InOtherSession: return "runs in another session";
    case TCloseResult::LeftRunning: return "left running";
  }
  return "";
}

int Close(const std::vector<std::wstring>& FileNames) {
  TSystemProcesses Processes;
  const std::vector<TCloseResult> Results = ClosePrograms(FileNames, CloseTimeoutMs, Processes);
  for (std::size_t I = 0; I < Results.size(); ++I)
    std::printf("%s: %s\n", Utf8Encode(FromWide(FileNames[I].c_str())).c_str(),
                ResultText(Results[I]));
  const auto Has = [&](TCloseResult Result) { return std::count(Results.begin(), Results.end(), Result) > 0; };
  return Has(TCloseResult::InOtherSession) ? 3 : Has(TCloseResult::StillRunning) ? 2 : 0;
}

int Run(int Argc, wchar_t** Argv) {
  const std::wstring Command = Argc >= 3 ? Argv[1] : L"";
  if (Command == L"close") return Close(std::vector<std::wstring>(Argv + 2, Argv + Argc));
  if (Command == L"start" && Argc == 3) {
    TSystemStartCalls Calls;
    const TStartWay Way = StartForUser(Argv[2], Calls);
    if (Way == TStartWay::NotStarted && !Calls.ShellMissing.empty())
      std::printf("no shell: %s\n", Calls.ShellMissing.c_str());
    return static_cast<int>(Way);
  }
  std::fputs("usage: setuphelper close FILE.exe... | start PATH\n", stderr);
  return 4;
}

}  // namespace

int wmain(int Argc, wchar_t** Argv) {
  try {
    return Run(Argc, Argv);
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s\n", Utf8Encode(E.Message()).c_str());
  } catch (const std::exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
  }
  return 4;
}
