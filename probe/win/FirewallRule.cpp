#include "probe/win/FirewallRule.h"

#include <windows.h>

#include "platform/Handle.h"
#include "platform/SystemError.h"
#include "probe/Language.h"
#include "support/Utf8.h"
#include "support/win/CodePage.h"

namespace {

constexpr DWORD AnswerMs = 20000;

std::u16string NetshPath() {
  wchar_t Folder[MAX_PATH] = {};
  const UINT Length = GetSystemDirectoryW(Folder, MAX_PATH);
  return FromWide(Folder, Length < MAX_PATH ? Length : 0) + u"\\netsh.exe";
}

TUniqueHandle NulDevice() {
  SECURITY_ATTRIBUTES Inherited = {sizeof Inherited, nullptr, TRUE};
  return TUniqueHandle(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherited,
                                   OPEN_EXISTING, 0, nullptr));
}

TFinding Unknown(const std::string& Reason) { return {TFound::Unknown, Reason}; }

}  // namespace

TFinding EchopointFirewallRule() {
  const std::u16string Netsh = NetshPath();
  std::u16string Command = u"\"" + Netsh + u"\" advfirewall firewall show rule name=echopoint";
  const TUniqueHandle Nul = NulDevice();
  STARTUPINFOW Startup = {};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = Startup.hStdOutput = Startup.hStdError = Nul.Get();
  PROCESS_INFORMATION Process = {};
  if (!CreateProcessW(Wide(Netsh), reinterpret_cast<wchar_t*>(Command.data()), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &Startup, &Process)) {
    const DWORD Error = GetLastError();
    return Unknown("netsh: " + Utf8Encode(SysErrorMessage(Error)) + " (" + std::to_string(Error) + ")");
  }
  const TUniqueHandle Thread(Process.hThread), Child(Process.hProcess);
  if (WaitForSingleObject(Child.Get(), AnswerMs) != WAIT_OBJECT_0) {
    TerminateProcess(Child.Get(), 1);
    return Unknown(Say({"netsh did not answer within %1 s", "netsh antwortete nicht binnen %1 s"},
                       {std::to_string(AnswerMs / 1000)}));
  }
  DWORD Code = 0;
  GetExitCodeProcess(Child.Get(), &Code);
  if (Code == 0) return {TFound::Yes, {}};
  if (Code == 1) return {TFound::No, {}};
  return Unknown(Say({"netsh ended with exit code %1", "netsh endete mit Exit-Code %1"}, {std::to_string(Code)}));
}
