#pragma once
// A thread that runs Body once from construction and is joined when the object goes.
// Finished is an event set once Body has returned, for owners that must wait for the thread
// while they go on serving messages.
#include <windows.h>

#include <functional>
#include <thread>

#include "platform/Handle.h"

class TThread {
public:
  // Raises when the thread cannot be started.
  explicit TThread(std::function<void()> Body);
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;
  ~TThread();

  HANDLE Finished() const { return FFinished.Get(); }

private:
  TUniqueHandle FFinished;
  std::thread FThread;
};
