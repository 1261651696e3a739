#pragma once
// Ends the running copies of the setup's programs the way a user would: WM_CLOSE to each top-level
// window (hidden ones included) of every process of those file names, then waits for them to end,
// all side by side within one time limit.
// Nothing is asked to end while any program has a copy in another session (another user's, or the
// user's while a deployment tool runs the setup as SYSTEM): window messages do not reach it, and a
// refusal known in advance must leave every program running.
// Runs on the caller's thread. The system is reached through TProcesses only, so that a test can
// play any set of processes; Windows' own is TSystemProcesses. Raises what TProcesses raises.
#include <windows.h>

#include <string>
#include <vector>

enum class TCloseResult {
  NotRunning,      // no copy ran (or it ended before it was asked to)
  Closed,          // every copy ended
  StillRunning,    // a copy still ran when the time was up
  InOtherSession,  // a copy runs in another session: nothing was asked to end
  LeftRunning      // not asked to end, because another program runs in another session
};

struct TRunningCopy {
  DWORD ProcessId;
  DWORD Session;
};

class TProcesses {
public:
  virtual ~TProcesses() = default;
  virtual std::vector<TRunningCopy> Copies(const std::wstring& FileName) = 0;
  virtual DWORD OwnSession() = 0;
  // WM_CLOSE to the process's windows; false when it has ended already.
  virtual bool AskToEnd(DWORD ProcessId) = 0;
  // Waits until a process asked to end has ended, at most until Deadline (a GetTickCount64 time).
  virtual bool WaitForEnd(DWORD ProcessId, ULONGLONG Deadline) = 0;
  virtual ULONGLONG Now() = 0;
};

// The result for each file name, in their order.
std::vector<TCloseResult> ClosePrograms(const std::vector<std::wstring>& FileNames, DWORD TimeoutMs,
                                        TProcesses& Processes);

// Windows' processes: a snapshot of the processes, their sessions, and a handle to each asked to end.
class TSystemProcesses : public TProcesses {
public:
  TSystemProcesses();
  ~TSystemProcesses() override;
  std::vector<TRunningCopy> Copies(const std::wstring& FileName) override;
  DWORD OwnSession() override;
  bool AskToEnd(DWORD ProcessId) override;
  bool WaitForEnd(DWORD ProcessId, ULONGLONG Deadline) override;
  ULONGLONG Now() override;

private:
  struct TAsked;
  std::vector<TAsked> FAsked;
};
