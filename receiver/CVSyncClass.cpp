#include "receiver/CVSyncClass.h"

#include "platform/Ansi.h"
#include "receiver/MainUnit_Receiver.h"

void TCVSyncClass::Update(const std::u16string& ALine) {
  TCVSyncClass Sync(ALine);
  Sync.Synchronize();
}

void TCVSyncClass::DoSynchronize() {
  if (MainForm && MainForm->Messenger()) MainForm->Messenger()->WriteString(UnicodeToAnsi(FCmd));
}
