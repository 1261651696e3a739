#pragma once
// echocaster's main form: hidden, with its tray icon; forwards every message Cantivo writes
// into its mailslot to the network, in order. A text that finds the network away for a moment
// waits for it (about two seconds), the texts behind it too; at the end each text that is left
// is tried once, a failure noted in the debug trail.
#include <functional>
#include <memory>
#include <string>

#include "platform/TrayForm.h"
#include "transport/SendQueue.h"
#include "transport/win/CVUDPSender.h"
#include "transport/win/MailSlotReader.h"

class TMainForm : public TTrayForm {
public:
  // ShowSettings: the settings dialog's entry point, shown from the menu and on a double-click.
  explicit TMainForm(std::function<void()> ShowSettings = nullptr);

  static constexpr const wchar_t* ClassName = L"TMainForm.echocaster";

protected:
  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
  void Command(UINT Id) override;
  void FormDestroy() override;

private:
  void FormCreate();
  void Einstellungen1Click();
  void CoolTrayIcon1DblClick();
  void Beenden1Click();
  void ReaderMessage(TMailSlotReader& Sender, std::u16string Text);
  void SendPending();
  void ArmSendTimer(UINT Ms);
  void DisarmSendTimer();

  std::function<void()> FShowSettings;
  std::unique_ptr<TMailSlotReader> FReader;
  TCVUDPSender* FSender = nullptr;
  TSendQueue FPending;
  bool FEnding = false;  // texts read from now on wait for the end's one try
  bool FSendTimerArmed = false;
};
