#include "receiver/MainUnit_Receiver.h"

#include "platform/Application.h"
#include "platform/ErrorReport.h"
#include "receiver/CVSyncClass.h"
#include "resources/ReceiverCaptions.h"
#include "resources/ReceiverResources.h"

TMainForm::TMainForm()
    : TTrayForm({.ClassName = ClassName,
                 .Name = u"TMainForm",
                 .Caption = u"Remote Server",
                 .IconId = IDI_MAINICON,
                 .TrayIconName = u"CoolTrayIcon1",
                 .Hint = u"Cantivo Remote Server",
                 // {2547D847-3F7E-44CD-B27C-EFE9602A2672}
                 .Guid = {0x2547D847, 0x3F7E, 0x44CD, {0xB2, 0x7C, 0xEF, 0xE9, 0x60, 0x2A, 0x26, 0x72}},
                 .MenuId = IDM_POPUPMENU1,
                 .Captions = MainFormCaptions,
                 .MenuItems = {{u"btnClose", IDM_BTNCLOSE}}}) {
  RunReported([this] { FormCreate(); });
}

void TMainForm::FormCreate() {
  FMessenger = std::make_unique<TMailSlotWriter>(u"Cantivo\\Messages");
  FReceiver = &Own(std::make_unique<TCVUDPReceiver>());
  FReceiver->SetOnReceiveXML(
      [this](TCVUDPReceiver& Sender, std::u16string XML) { ReceiverReceiveXML(Sender, std::move(XML)); });
  FHall = std::make_unique<THallAnswerer>(*FReceiver);
  FReceiver->SetOnQuestion([this](TCVUDPReceiver&, const TDatagram& Question) {
    if (FHall) FHall->Question(Question);
  });
  FReceiver->SetActive(true);
  ApplyUILanguage();  // not reached when the activation fails: the program stays German
}

void TMainForm::FormDestroy() {
  FMessenger.reset();
  FHall.reset();
}

void TMainForm::Command(UINT Id) {
  if (Id == IDM_BTNCLOSE) btnCloseClick();
}

void TMainForm::btnCloseClick() { Application->Terminate(); }

// Hand-offs still served while the receiver stops find the writer gone: the text is dropped.
void TMainForm::ReceiverReceiveXML(TCVUDPReceiver& Sender, std::u16string XML) {
  if (!FMessenger) return;
  TCVSyncClass::Update(*FMessenger, XML);
  Sender.Figures().Written(FMessenger->LastError() == 0, FMessenger->LastError(), GetTickCount64());
}
