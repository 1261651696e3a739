#pragma once
// Hands a received text to the main thread's step, which writes it into Cantivo's mailslot.
#include <string>

#include "transport/win/MailSlotWriter.h"

class TCVSyncClass {
public:
  TCVSyncClass(TMailSlotWriter& Messenger, std::u16string ALine) : FMessenger(Messenger), FCmd(std::move(ALine)) {}

  // On the main thread: returns once ALine has been written into Messenger's mailslot.
  static void Update(TMailSlotWriter& Messenger, const std::u16string& ALine);

private:
  // Called on the main thread, the step runs at once.
  void Synchronize() { DoSynchronize(); }
  void DoSynchronize();

  TMailSlotWriter& FMessenger;
  std::u16string FCmd;
};
