#pragma once
// echocaster's main form: hidden, with its tray icon; forwards every message Cantivo writes
// into its mailslot to the network.
#include <functional>
#include <memory>
#include <string>

#include "platform/TrayForm.h"
#include "transport/win/CVUDPSender.h"
#include "transport/win/MailSlotReader.h"

class TMainForm : public TTrayForm {
public:
  // ShowSettings: the settings dialog's entry point, shown from the menu and on a double-click.
  explicit TMainForm(std::function<void()> ShowSettings = nullptr);

  static constexpr const wchar_t* ClassName = L"TMainForm.echocaster";

protected:
  void Command(UINT Id) override;
  void FormDestroy() override;

private:
  void FormCreate();
  void Einstellungen1Click();
  void CoolTrayIcon1DblClick();
  void Beenden1Click();
  void ReaderMessage(TMailSlotReader& Sender, std::u16string Text);

  std::function<void()> FShowSettings;
  std::unique_ptr<TMailSlotReader> FReader;
  TCVUDPSender* FSender = nullptr;
};
