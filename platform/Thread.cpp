#include "platform/Thread.h"

#include "platform/SystemError.h"

TThread::TThread(std::function<void()> Body) : FFinished(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  if (!FFinished.Valid()) RaiseLastOSError();
  FThread = std::thread([this, Body = std::move(Body)] {
    Body();
    SetEvent(FFinished.Get());
  });
}

TThread::~TThread() { FThread.join(); }
