#include "installer/CloseProgram.h"

#include <tlhelp32.h>

#include <vector>

#include "platform/Handle.h"
#include "platform/SystemError.h"

namespace {

DWORD SessionOf(DWORD ProcessId) {
  DWORD Session = 0;
  return ProcessIdToSessionId(ProcessId, &Session) ? Session : MAXDWORD;
}

struct TCopy {
  DWORD ProcessId, Session;
};

std::vector<TCopy> ProcessesNamed(const std::wstring& FileName) {
  TUniqueHandle Snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!Snapshot.Valid()) RaiseLastOSError();
  std::vector<TCopy> Found;
  PROCESSENTRY32W Entry = {};
  Entry.dwSize = sizeof Entry;
  for (BOOL More = Process32FirstW(Snapshot.Get(), &Entry); More; More = Process32NextW(Snapshot.Get(), &Entry))
    if (lstrcmpiW(Entry.szExeFile, FileName.c_str()) == 0)
      Found.push_back({Entry.th32ProcessID, SessionOf(Entry.th32ProcessID)});
  return Found;
}

BOOL CALLBACK PostClose(HWND Wnd, LPARAM ProcessId) {
  DWORD Owner = 0;
  GetWindowThreadProcessId(Wnd, &Owner);
  if (Owner == static_cast<DWORD>(ProcessId)) PostMessageW(Wnd, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

TCloseResult CloseProgram(const std::wstring& FileName, DWORD TimeoutMs) {
  const std::vector<TCopy> Copies = ProcessesNamed(FileName);
  const DWORD Session = SessionOf(GetCurrentProcessId());
  for (const TCopy& Copy : Copies)
    if (Copy.Session != Session) return TCloseResult::InOtherSession;
  std::vector<TUniqueHandle> Running;
  for (const TCopy& Copy : Copies) {
    TUniqueHandle Process(OpenProcess(SYNCHRONIZE, FALSE, Copy.ProcessId));
    if (!Process.Valid()) continue;  // ended in the meantime
    EnumWindows(PostClose, static_cast<LPARAM>(Copy.ProcessId));
    Running.push_back(std::move(Process));
  }
  if (Running.empty()) return TCloseResult::NotRunning;
  const ULONGLONG Deadline = GetTickCount64() + TimeoutMs;
  for (const TUniqueHandle& Process : Running) {
    const ULONGLONG Now = GetTickCount64();
    const DWORD Left = Now < Deadline ? static_cast<DWORD>(Deadline - Now) : 0;
    if (WaitForSingleObject(Process.Get(), Left) != WAIT_OBJECT_0) return TCloseResult::StillRunning;
  }
  return TCloseResult::Closed;
}
