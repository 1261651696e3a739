#pragma once
// Runs closures from other threads on the thread that created it, inside that thread's message
// loop: posted ones one per message, in the order posted (those still waiting when it goes are
// dropped unrun), or sent ones while the sender waits. An exception that leaves a closure is
// reported as its window's are.
#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/Window.h"

class TMainThreadCalls {
public:
  // Message: the number the closures' messages carry (one no other code posts to it).
  explicit TMainThreadCalls(UINT Message = WM_APP);
  TMainThreadCalls(const TMainThreadCalls&) = delete;
  TMainThreadCalls& operator=(const TMainThreadCalls&) = delete;

  // From any thread. False, with the closure dropped, when the message cannot be posted.
  bool Post(std::function<void()> Call);
  // From another thread: returns once Call has run on the owning thread.
  void Send(const std::function<void()>& Call);
  // On the owning thread: waits for Finished while running what other threads send, so that a
  // thread that waits in Send for us can finish.
  static void WaitServingSends(HANDLE Finished);

private:
  bool Run(UINT Msg, WPARAM WParam);

  const UINT FMessage;
  std::mutex FMutex;
  std::deque<std::function<void()>> FCalls;  // guarded by FMutex
  std::mutex FSendMutex;                     // one Send at a time
  std::atomic<const std::function<void()>*> FSending{nullptr};  // the closure being sent
  TUtilWindow FWindow;
};
