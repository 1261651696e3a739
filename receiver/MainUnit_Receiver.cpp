#include "receiver/MainUnit_Receiver.h"

#include "platform/Application.h"
#include "platform/ErrorReport.h"
#include "platform/Icons.h"
#include "receiver/CVSyncClass.h"
#include "resources/ReceiverResources.h"

TMainForm* MainForm = nullptr;

namespace {

// {2547D847-3F7E-44CD-B27C-EFE9602A2672}
constexpr GUID TrayGuid = {0x2547D847, 0x3F7E, 0x44CD, {0xB2, 0x7C, 0xEF, 0xE9, 0x60, 0x2A, 0x26, 0x72}};

}  // namespace

TMainForm::TMainForm() : TForm(ClassName, u"Remote Server", LoadLargeIcon(IDI_MAINICON)), FMenu(IDM_POPUPMENU1) {
  MainForm = this;
  FTrayIcon = std::make_unique<TTrayIcon>(TTrayIcon::TParams{
      .Owner = Handle(),
      .Icon = LoadSmallIcon(IDI_MAINICON),
      .Hint = u"Cantivo Remote Server",
      .Guid = TrayGuid,
      .PopupMenu = FMenu.Popup(),
  });
  RunReported([this] { FormCreate(); });
}

TMainForm::~TMainForm() {
  ReleaseComponents();
  MainForm = nullptr;
}

void TMainForm::FormCreate() {
  FMessenger = std::make_unique<TMailSlotWriter>(u"Cantivo\\Messages");
  FReceiver = std::make_unique<TCVUDPReceiver>();
  FReceiver->SetOnReceiveXML(
      [this](TCVUDPReceiver& Sender, std::u16string XML) { ReceiverReceiveXML(Sender, std::move(XML)); });
  FReceiver->SetActive(true);
}

void TMainForm::FormDestroy() { FMessenger.reset(); }

void TMainForm::ReleaseComponents() {
  FormDestroy();
  FReceiver.reset();
  FTrayIcon.reset();
}

void TMainForm::Command(UINT Id) {
  if (Id == IDM_BTNCLOSE) btnCloseClick();
}

void TMainForm::btnCloseClick() { Application->Terminate(); }

void TMainForm::ReceiverReceiveXML(TCVUDPReceiver&, std::u16string XML) { TCVSyncClass::Update(XML); }
