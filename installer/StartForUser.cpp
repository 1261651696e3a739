#include "installer/StartForUser.h"

#include <windows.h>
#include <userenv.h>
#include <wtsapi32.h>

#include "installer/DesktopShell.h"
#include "platform/Handle.h"
#include "platform/SystemError.h"

namespace {

TUniqueHandle OwnToken() {
  HANDLE Token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &Token)) RaiseLastOSError();
  return TUniqueHandle(Token);
}

// The user's environment block for CreateProcessAsUserW; freed with it.
class TEnvironment {
public:
  explicit TEnvironment(HANDLE Token) {
    if (!CreateEnvironmentBlock(&FBlock, Token, FALSE)) RaiseLastOSError();
  }
  TEnvironment(const TEnvironment&) = delete;
  TEnvironment& operator=(const TEnvironment&) = delete;
  ~TEnvironment() { DestroyEnvironmentBlock(FBlock); }
  void* Get() const { return FBlock; }

private:
  void* FBlock = nullptr;
};

// Token null: the caller's own. Otherwise that user's, on the interactive desktop of the
// token's session, with the user's environment.
void StartProcess(HANDLE Token, const std::wstring& Path) {
  std::wstring CommandLine = L"\"" + Path + L"\"";
  wchar_t Desktop[] = L"winsta0\\default";
  STARTUPINFOW Startup = {};
  Startup.cb = sizeof Startup;
  PROCESS_INFORMATION Process = {};
  const std::wstring Folder = FolderOf(Path);
  BOOL Started;
  if (Token) {
    Startup.lpDesktop = Desktop;
    const TEnvironment Environment(Token);
    Started = CreateProcessAsUserW(Token, Path.c_str(), CommandLine.data(), nullptr, nullptr, FALSE,
                                   CREATE_UNICODE_ENVIRONMENT, Environment.Get(), Folder.c_str(), &Startup, &Process);
  } else {
    Started = CreateProcessW(Path.c_str(), CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, Folder.c_str(),
                             &Startup, &Process);
  }
  if (!Started) RaiseLastOSError();
  TUniqueHandle Thread(Process.hThread), Handle(Process.hProcess);
}

}  // namespace

TStartWay StartForUser(const std::wstring& Path, TStartCalls& Calls) {
  if (Calls.RunsAsSystem()) return Calls.StartAsConsoleUser(Path) ? TStartWay::AsConsoleUser : TStartWay::NotStarted;
  if (Calls.StartThroughShell(Path)) return TStartWay::ThroughShell;
  if (Calls.Elevated()) return TStartWay::NotStarted;
  Calls.StartAsItself(Path);
  return TStartWay::AsItself;
}

bool TSystemStartCalls::RunsAsSystem() {
  const TUniqueHandle Token = OwnToken();
  alignas(TOKEN_USER) BYTE User[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD Size = 0;
  if (!GetTokenInformation(Token.Get(), TokenUser, User, sizeof User, &Size)) RaiseLastOSError();
  return IsWellKnownSid(reinterpret_cast<TOKEN_USER*>(User)->User.Sid, WinLocalSystemSid) != 0;
}

bool TSystemStartCalls::Elevated() {
  const TUniqueHandle Token = OwnToken();
  TOKEN_ELEVATION Elevation = {};
  DWORD Size = 0;
  if (!GetTokenInformation(Token.Get(), TokenElevation, &Elevation, sizeof Elevation, &Size)) RaiseLastOSError();
  return Elevation.TokenIsElevated != 0;
}

bool TSystemStartCalls::StartThroughShell(const std::wstring& Path) {
  return StartThroughDesktopShell(Path, ShellMissing);
}

// The documented way for a service: the console session's user token (only SYSTEM may ask for
// it), which for an administrator is the filtered one, without elevation.
bool TSystemStartCalls::StartAsConsoleUser(const std::wstring& Path) {
  const DWORD Session = WTSGetActiveConsoleSessionId();
  HANDLE Token = nullptr;
  if (Session == 0xFFFFFFFF || !WTSQueryUserToken(Session, &Token)) return false;
  const TUniqueHandle User(Token);
  StartProcess(User.Get(), Path);
  return true;
}

void TSystemStartCalls::StartAsItself(const std::wstring& Path) { StartProcess(nullptr, Path); }

std::wstring FolderOf(const std::wstring& Path) { return Path.substr(0, Path.find_last_of(L"\\/")); }
