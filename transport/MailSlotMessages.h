#pragma once
// The reader's queue of received texts, index 0 the oldest. Add, Count, Items and Delete do
// not lock: every caller brackets its accesses with Lock and Unlock.
#include <deque>
#include <mutex>
#include <string>

class TMailSlotMessage {
public:
  std::u16string Text;
};

class TMailSlotMessages {
public:
  void Lock() { FLock.lock(); }
  void Unlock() { FLock.unlock(); }

  TMailSlotMessage& Add();
  int Count() const { return static_cast<int>(FItems.size()); }
  void Delete(int Index);
  TMailSlotMessage& Items(int Index) { return FItems.at(static_cast<std::size_t>(Index)); }

private:
  std::mutex FLock;
  std::deque<TMailSlotMessage> FItems;
};
