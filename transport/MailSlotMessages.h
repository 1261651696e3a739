#pragma once
// The reader's queue of received texts, oldest first. Push, Pop and Empty do not lock: every
// caller holds the queue's lock (std::lock_guard on the queue) around its accesses.
#include <deque>
#include <mutex>
#include <optional>
#include <string>

class TMailSlotMessage {
public:
  std::u16string Text;
};

class TMailSlotMessages {
public:
  void lock() { FLock.lock(); }
  void unlock() { FLock.unlock(); }

  void Push(std::u16string Text);
  // The oldest text, taken from the queue; none when it is empty.
  std::optional<std::u16string> Pop();
  bool Empty() const { return FItems.empty(); }

private:
  std::mutex FLock;
  std::deque<TMailSlotMessage> FItems;
};
