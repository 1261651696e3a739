#pragma once
// Runs closures, posted from any thread, on the thread that created it, inside that thread's
// message loop, one per message, in the order posted. Closures still waiting when it goes are
// dropped unrun. An exception that leaves a closure is reported as its window's are.
#include <windows.h>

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

private:
  bool RunNext(UINT Msg);

  const UINT FMessage;
  std::mutex FMutex;
  std::deque<std::function<void()>> FCalls;  // guarded by FMutex
  TUtilWindow FWindow;
};
