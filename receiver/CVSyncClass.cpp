#include "receiver/CVSyncClass.h"

#include "support/win/CodePage.h"

void TCVSyncClass::Update(TMailSlotWriter& Messenger, const std::u16string& ALine) {
  TCVSyncClass Sync(Messenger, ALine);
  Sync.Synchronize();
}

void TCVSyncClass::DoSynchronize() { FMessenger.WriteString(UnicodeToAnsi(FCmd)); }
