#include "sender/MainUnit_Sender.h"

#include "platform/Application.h"
#include "platform/DebugTrail.h"
#include "platform/ErrorReport.h"
#include "resources/SenderCaptions.h"
#include "resources/SenderResources.h"
#include "support/Exception.h"

namespace {
constexpr UINT_PTR SendTimer = 1;
constexpr UINT SendAgainMs = 100;
constexpr std::uint64_t NetworkAwayMs = 2000;  // how long a text waits for the network
}  // namespace

TMainForm::TMainForm(std::function<void()> ShowSettings)
    : TTrayForm({.ClassName = ClassName,
                 .Name = u"TMainForm",
                 .Caption = u"Remote Sender",
                 .IconId = IDI_MAINICON,
                 .TrayIconName = u"CoolTrayIcon1",
                 .Hint = u"Cantivo Remote Sender",
                 // {7A7A269C-5094-40B6-AB22-40AA50B903C1}
                 .Guid = {0x7A7A269C, 0x5094, 0x40B6, {0xAB, 0x22, 0x40, 0xAA, 0x50, 0xB9, 0x03, 0xC1}},
                 .MenuId = IDM_TRAY,
                 .Captions = MainFormCaptions,
                 .MenuItems = {{u"Einstellungen1", IDM_EINSTELLUNGEN1}, {u"Beenden1", IDM_BEENDEN1}}}),
      FShowSettings(std::move(ShowSettings)),
      FPending([this](const std::u16string& Text) { FSender->Send(Text); }, IsBriefNetworkFailure, NetworkAwayMs) {
  FTrayIcon->OnDblClick = [this] { CoolTrayIcon1DblClick(); };
  RunReported([this] { FormCreate(); });
}

void TMainForm::FormCreate() {
  FSender = &Own(std::make_unique<TCVUDPSender>());
  FReader = std::make_unique<TMailSlotReader>(u"Cantivo\\RemoteSender", false);
  FReader->SetOnMessage(
      [this](TMailSlotReader& Sender, std::u16string Text) { ReaderMessage(Sender, std::move(Text)); });
  ApplyUILanguage();
}

// A text's way: the reader delivers it, it joins the queue and goes out with what waits before
// it; a text that waits for the network is sent again by the timer.
void TMainForm::ReaderMessage(TMailSlotReader&, std::u16string Text) {
  FPending.Add(std::move(Text));
  if (!FEnding) SendPending();
}

// A text dropped raises its error (the error report's box); the texts behind it go at once after.
void TMainForm::SendPending() {
  bool Waiting = false;
  try {
    Waiting = FPending.Flush(GetTickCount64());
  } catch (...) {
    if (!FPending.Empty()) ArmSendTimer(0);
    throw;
  }
  if (Waiting) ArmSendTimer(SendAgainMs);
}

LRESULT TMainForm::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg != WM_TIMER || WParam != SendTimer) return TTrayForm::WndProc(Msg, WParam, LParam);
  DisarmSendTimer();
  if (!Released()) SendPending();
  return 0;
}

// A timer costs a call into the system (under Wine a round trip to its server): only while
// texts wait.
void TMainForm::ArmSendTimer(UINT Ms) {
  if (!FSendTimerArmed) FSendTimerArmed = SetTimer(Handle(), SendTimer, Ms, nullptr) != 0;
}

void TMainForm::DisarmSendTimer() {
  if (FSendTimerArmed) KillTimer(Handle(), SendTimer);
  FSendTimerArmed = false;
}

void TMainForm::Command(UINT Id) {
  if (Id == IDM_EINSTELLUNGEN1) Einstellungen1Click();
  if (Id == IDM_BEENDEN1) Beenden1Click();
}

void TMainForm::Einstellungen1Click() {
  if (FShowSettings) FShowSettings();
}

void TMainForm::CoolTrayIcon1DblClick() {
  if (FShowSettings) FShowSettings();
}

void TMainForm::Beenden1Click() { Application->Terminate(); }

// What Cantivo handed over before the end still goes out, before the socket closes, each text
// tried once; a send that fails then is noted in the debug trail (no box at the end), and the
// texts behind it still go.
void TMainForm::FormDestroy() {
  if (!FReader) return;
  FEnding = true;
  DisarmSendTimer();
  try {
    FReader->Finish();
  } catch (const Exception& E) {
    DebugTrail(u"TMainForm.FormDestroy: " + E.Message());
  }
  FPending.SendEachOnce([](const std::exception& E) {
    const auto* Own = dynamic_cast<const Exception*>(&E);
    DebugTrail(u"TMainForm.FormDestroy: " + (Own ? Own->Message() : u"a text could not be sent"));
  });
  FReader.reset();
}
