#pragma once
// Owns a mailslot, reads every message on a thread of its own and delivers the texts,
// oldest first, on the thread that created it (which must run a message loop).
#include <functional>
#include <memory>
#include <string>

class TMailSlotReader;

using TMailSlotMessageEvent = std::function<void(TMailSlotReader& Sender, std::u16string Text)>;

class TMailSlotReader {
public:
  // Name: the short name under "\\.\mailslot\". Never fails because of the mailslot:
  // a reader whose mailslot cannot be created is inert.
  TMailSlotReader(const std::u16string& Name, bool CreateSuspended);
  TMailSlotReader(const TMailSlotReader&) = delete;
  TMailSlotReader& operator=(const TMailSlotReader&) = delete;
  ~TMailSlotReader();

  // Starts a reader created suspended.
  void Start();

  // Stops reading, on the owning thread: every message that reached the mailslot before the
  // mailslot closes is read, and every text read and not yet delivered goes to OnMessage before
  // it returns; a later write fails for its writer. A handler's exception ends the delivery and
  // passes on, the texts behind it undelivered. The reader then delivers nothing more.
  void Finish();

  // Read and written on the owning thread only.
  void SetOnMessage(TMailSlotMessageEvent Handler);

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
