#include "installer/CloseProgram.h"

#include <tlhelp32.h>

#include <algorithm>

#include "platform/Handle.h"
#include "platform/SystemError.h"

namespace {

bool InOtherSession(const std::vector<TRunningCopy>& Copies, DWORD Session) {
  return std::any_of(Copies.begin(), Copies.end(), [&](const TRunningCopy& Copy) { return Copy.Session != Session; });
}

DWORD SessionOf(DWORD ProcessId) {
  DWORD Session = 0;
  return ProcessIdToSessionId(ProcessId, &Session) ? Session : MAXDWORD;
}

BOOL CALLBACK PostClose(HWND Wnd, LPARAM ProcessId) {
  DWORD Owner = 0;
  GetWindowThreadProcessId(Wnd, &Owner);
  if (Owner == static_cast<DWORD>(ProcessId)) PostMessageW(Wnd, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

std::vector<TCloseResult> ClosePrograms(const std::vector<std::wstring>& FileNames, DWORD TimeoutMs,
                                        TProcesses& Processes) {
  std::vector<std::vector<TRunningCopy>> Copies;
  for (const std::wstring& FileName : FileNames) Copies.push_back(Processes.Copies(FileName));
  const DWORD Session = Processes.OwnSession();
  std::vector<TCloseResult> Results(FileNames.size(), TCloseResult::NotRunning);
  if (std::any_of(Copies.begin(), Copies.end(), [&](const auto& Each) { return InOtherSession(Each, Session); })) {
    for (std::size_t I = 0; I < Copies.size(); ++I)
      if (InOtherSession(Copies[I], Session)) Results[I] = TCloseResult::InOtherSession;
      else if (!Copies[I].empty()) Results[I] = TCloseResult::LeftRunning;
    return Results;
  }
  std::vector<std::vector<DWORD>> Asked(Copies.size());
  for (std::size_t I = 0; I < Copies.size(); ++I)
    for (const TRunningCopy& Copy : Copies[I])
      if (Processes.AskToEnd(Copy.ProcessId)) Asked[I].push_back(Copy.ProcessId);
  const ULONGLONG Deadline = Processes.Now() + TimeoutMs;
  for (std::size_t I = 0; I < Asked.size(); ++I) {
    if (Asked[I].empty()) continue;
    Results[I] = TCloseResult::Closed;
    for (DWORD ProcessId : Asked[I])
      if (!Processes.WaitForEnd(ProcessId, Deadline)) Results[I] = TCloseResult::StillRunning;
  }
  return Results;
}

struct TSystemProcesses::TAsked {
  DWORD ProcessId;
  TUniqueHandle Process;
};

TSystemProcesses::TSystemProcesses() = default;
TSystemProcesses::~TSystemProcesses() = default;

std::vector<TRunningCopy> TSystemProcesses::Copies(const std::wstring& FileName) {
  TUniqueHandle Snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!Snapshot.Valid()) RaiseLastOSError();
  std::vector<TRunningCopy> Found;
  PROCESSENTRY32W Entry = {};
  Entry.dwSize = sizeof Entry;
  for (BOOL More = Process32FirstW(Snapshot.Get(), &Entry); More; More = Process32NextW(Snapshot.Get(), &Entry))
    if (lstrcmpiW(Entry.szExeFile, FileName.c_str()) == 0)
      Found.push_back({Entry.th32ProcessID, SessionOf(Entry.th32ProcessID)});
  return Found;
}

DWORD TSystemProcesses::OwnSession() { return SessionOf(GetCurrentProcessId()); }

bool TSystemProcesses::AskToEnd(DWORD ProcessId) {
  // The handle, taken first, keeps the process id from being reused while it is waited for.
  TUniqueHandle Process(OpenProcess(SYNCHRONIZE, FALSE, ProcessId));
  if (!Process.Valid()) return false;  // ended in the meantime
  EnumWindows(PostClose, static_cast<LPARAM>(ProcessId));
  FAsked.push_back({ProcessId, std::move(Process)});
  return true;
}

bool TSystemProcesses::WaitForEnd(DWORD ProcessId, ULONGLONG Deadline) {
  for (const TAsked& Asked : FAsked) {
    if (Asked.ProcessId != ProcessId) continue;
    const ULONGLONG Time = Now();
    const DWORD Left = Time < Deadline ? static_cast<DWORD>(Deadline - Time) : 0;
    return WaitForSingleObject(Asked.Process.Get(), Left) == WAIT_OBJECT_0;
  }
  return true;
}

ULONGLONG TSystemProcesses::Now() { return GetTickCount64(); }
