#include "platform/MainThreadCalls.h"

#include <utility>

namespace {
constexpr WPARAM Sent = 1;  // the message's WPARAM for a sent closure
}

TMainThreadCalls::TMainThreadCalls(UINT Message)
    : FMessage(Message),
      FWindow([this](UINT Msg, WPARAM WParam, LPARAM, LRESULT&) { return Run(Msg, WParam); }) {}

// The closure is queued before its message is posted, so that the message always finds it.
bool TMainThreadCalls::Post(std::function<void()> Call) {
  const std::lock_guard<std::mutex> Lock(FMutex);
  FCalls.push_back(std::move(Call));
  if (PostMessageW(FWindow.Handle(), FMessage, 0, 0)) return true;
  FCalls.pop_back();
  return false;
}

// The closure waits in a field, not in the message, so that a stray message runs nothing.
void TMainThreadCalls::Send(const std::function<void()>& Call) {
  const std::lock_guard<std::mutex> Lock(FSendMutex);
  FSending = &Call;
  SendMessageW(FWindow.Handle(), FMessage, Sent, 0);
  FSending = nullptr;
}

void TMainThreadCalls::WaitServingSends(HANDLE Finished) {
  for (;;) {
    MSG Msg;
    PeekMessageW(&Msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    if (MsgWaitForMultipleObjects(1, &Finished, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0 + 1) return;
  }
}

// A sent closure waits in FSending; a posted one is the oldest queued.
bool TMainThreadCalls::Run(UINT Msg, WPARAM WParam) {
  if (Msg != FMessage) return false;
  if (WParam == Sent) {
    if (const std::function<void()>* Call = FSending.exchange(nullptr)) (*Call)();
    return true;
  }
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
