#pragma once
// A program's main form: a hidden top-level window that is never shown. It owns the tray
// icon (only top-level windows hear that the taskbar was re-created) and ends the program
// when it is closed (also by taskkill) or when Windows ends the session.
#include <memory>
#include <string>

#include "platform/TrayIcon.h"
#include "platform/Window.h"

class TForm : public TWindow {
protected:
  TForm(const wchar_t* ClassName, const std::u16string& Caption, HICON Icon);
  ~TForm() override;

  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

  // A menu command of the tray menu (or one sent to the window).
  virtual void Command(UINT Id) = 0;
  // Frees what the form made, FormDestroy first, then its components, the last created first.
  // Also called when Windows ends the session: the process ends right after that message.
  virtual void ReleaseComponents() = 0;

  std::unique_ptr<TTrayIcon> FTrayIcon;
};
