/*
 * Starts a program with its standard input and output on two pipes and talks to it line by line.
 * The constructor keeps the parent's pipe ends, and the child's ends close here when it returns.
 * ReadLine gathers output in FPending until a line is complete; CloseInputAndWait ends the input
 * first, then waits for the exit.
 */
#include "tests/helpers/ChildProcess.h"

#include "platform/SystemError.h"
#include "support/win/CodePage.h"

std::u16string TestProgramPath(const std::u16string& RelativePath) {
  wchar_t Buffer[MAX_PATH];
  const DWORD Length = GetModuleFileNameW(nullptr, Buffer, MAX_PATH);
  std::u16string Path = FromWide(Buffer, Length);
  // Keeps the last separator, so that RelativePath can follow it directly.
  Path.erase(Path.find_last_of(u"\\/") + 1);
  for (char16_t C : RelativePath) Path += C == u'/' ? u'\\' : C;
  return Path;
}

namespace {

void MakePipe(TUniqueHandle& Read, TUniqueHandle& Write) {
  // Both ends are made inheritable; the constructor takes this back for the ends the parent keeps.
  SECURITY_ATTRIBUTES Inherit = {sizeof(Inherit), nullptr, TRUE};
  HANDLE R = nullptr, W = nullptr;
  if (!CreatePipe(&R, &W, &Inherit, 0)) RaiseLastOSError();
  Read.Reset(R);
  Write.Reset(W);
}

}  // namespace

TChildProcess::TChildProcess(const std::u16string& Program, const std::u16string& Arguments, DWORD CreationFlags) {
  TUniqueHandle ChildInput, ChildOutput;
  MakePipe(ChildInput, FInput);
  MakePipe(FOutput, ChildOutput);
  // Otherwise the child would inherit a write end of its own input, and closing FInput would never
  // give it an end of input.
  SetHandleInformation(FInput.Get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(FOutput.Get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW Startup = {};
  Startup.cb = sizeof(Startup);
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = ChildInput.Get();
  Startup.hStdOutput = ChildOutput.Get();
  Startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  const std::u16string Path = TestProgramPath(Program);
  // CreateProcessW may write into the command line, so it needs a buffer of its own; the quotes
  // keep a path with blanks one argument.
  std::u16string CommandLine = u"\"" + Path + u"\" " + Arguments;
  PROCESS_INFORMATION Info = {};
  if (!CreateProcessW(Wide(Path), reinterpret_cast<wchar_t*>(CommandLine.data()), nullptr, nullptr, TRUE, CreationFlags,
                      nullptr, nullptr, &Startup, &Info))
    RaiseLastOSError();
  CloseHandle(Info.hThread);
  FProcess.Reset(Info.hProcess);
}

TChildProcess::~TChildProcess() {
  if (CloseInputAndWait(5000) == STILL_ACTIVE) TerminateProcess(FProcess.Get(), 1);
}

std::string TChildProcess::ReadLine(DWORD TimeoutMs) {
  const ULONGLONG End = GetTickCount64() + TimeoutMs;
  for (;;) {
    const std::size_t LineEnd = FPending.find('\n');
    if (LineEnd != std::string::npos) {
      std::string Line = FPending.substr(0, LineEnd);
      // What follows the line stays for the next call: "ab\ncd" returns "ab" and leaves "cd".
      FPending.erase(0, LineEnd + 1);
      return Line;
    }
    DWORD Available = 0;
    // ReadFile would block on an empty pipe and overrun the time limit, so the pipe is asked
    // first. The call fails once the child's end is closed and the pipe is empty.
    if (!PeekNamedPipe(FOutput.Get(), nullptr, 0, nullptr, &Available, nullptr)) return {};
    if (Available == 0) {
      if (GetTickCount64() >= End) return {};
      Sleep(5);
      continue;
    }
    char Buffer[4096];
    DWORD Read = 0;
    if (!ReadFile(FOutput.Get(), Buffer, sizeof Buffer, &Read, nullptr)) return {};
    FPending.append(Buffer, Read);
  }
}

DWORD TChildProcess::CloseInputAndWait(DWORD TimeoutMs) {
  FInput.Reset();
  DWORD ExitCode = STILL_ACTIVE;
  if (WaitForSingleObject(FProcess.Get(), TimeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(FProcess.Get(), &ExitCode);
  return ExitCode;
}
