#pragma once
// echopoint's main window: hidden, with its tray icon; writes every text that arrives from
// the LAN into the local Cantivo's mailslot.
#include <memory>
#include <string>

#include "platform/Form.h"
#include "platform/Menu.h"
#include "transport/CVUDPReceiver.h"
#include "transport/MailSlotWriter.h"

class TMainForm : public TForm {
public:
  TMainForm();
  ~TMainForm() override;

  static constexpr const wchar_t* ClassName = L"TMainForm.echopoint";

  // The writer into Cantivo's mailslot; null once shutdown has begun.
  TMailSlotWriter* Messenger() const { return FMessenger.get(); }

protected:
  void Command(UINT Id) override;
  void ReleaseComponents() override;

private:
  void FormCreate();
  void FormDestroy();
  void btnCloseClick();
  void ReceiverReceiveXML(TCVUDPReceiver& Sender, std::u16string XML);

  TMenu FMenu;
  std::unique_ptr<TMailSlotWriter> FMessenger;
  std::unique_ptr<TCVUDPReceiver> FReceiver;
};

// The program's one main window while it exists.
extern TMainForm* MainForm;
