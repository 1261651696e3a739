#pragma once
// echopoint's main window: hidden, with its tray icon; writes every text that arrives from
// the LAN into the local Cantivo's mailslot.
#include <memory>
#include <string>

#include "platform/TrayForm.h"
#include "receiver/HallAnswerer.h"
#include "transport/win/CVUDPReceiver.h"
#include "transport/win/MailSlotWriter.h"

class TMainForm : public TTrayForm {
public:
  TMainForm();

  static constexpr const wchar_t* ClassName = L"TMainForm.echopoint";

protected:
  void Command(UINT Id) override;
  void FormDestroy() override;

private:
  void FormCreate();
  void btnCloseClick();
  void ReceiverReceiveXML(TCVUDPReceiver& Sender, std::u16string XML);

  std::unique_ptr<TMailSlotWriter> FMessenger;  // null once shutdown has begun
  std::unique_ptr<THallAnswerer> FHall;         // null once shutdown has begun
  TCVUDPReceiver* FReceiver = nullptr;
};
