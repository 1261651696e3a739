#include "platform/MainThreadCalls.h"

#include <utility>

TMainThreadCalls::TMainThreadCalls(UINT Message)
    : FMessage(Message), FWindow([this](UINT Msg, WPARAM, LPARAM, LRESULT&) { return RunNext(Msg); }) {}

// The closure is queued before its message is posted, so that the message always finds it.
bool TMainThreadCalls::Post(std::function<void()> Call) {
  const std::lock_guard<std::mutex> Lock(FMutex);
  FCalls.push_back(std::move(Call));
  if (PostMessageW(FWindow.Handle(), FMessage, 0, 0)) return true;
  FCalls.pop_back();
  return false;
}

bool TMainThreadCalls::RunNext(UINT Msg) {
  if (Msg != FMessage) return false;
  std::function<void()> Call;
  {
    const std::lock_guard<std::mutex> Lock(FMutex);
    if (FCalls.empty()) return true;
    Call = std::move(FCalls.front());
    FCalls.pop_front();
  }
  Call();
  return true;
}
