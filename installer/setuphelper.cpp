// setuphelper: the installer's hands for running programs; embedded in the setup, not installed.
//
//   setuphelper close FILE.exe   ends the running copies of that program with WM_CLOSE and waits
//                                for them; exit code 0: none was running, 1: closed, 2: still
//                                running after 20 s, 3: one runs in another session (none closed)
//   setuphelper start PATH       starts the program for the user at the desktop (not elevated);
//                                exit code 0: started
// Any other failure prints its reason and gives exit code 4.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>

#include "installer/CloseProgram.h"
#include "installer/StartAsUser.h"
#include "support/Exception.h"
#include "support/Utf8.h"

namespace {

constexpr DWORD CloseTimeoutMs = 20000;

int Run(int Argc, wchar_t** Argv) {
  const std::wstring Command = Argc == 3 ? Argv[1] : L"";
  if (Command == L"close") return static_cast<int>(CloseProgram(Argv[2], CloseTimeoutMs));
  if (Command == L"start") return StartAsUser(Argv[2]), 0;
  std::fputs("usage: setuphelper close FILE.exe | start PATH\n", stderr);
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
