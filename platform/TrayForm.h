#pragma once
// A program's main form: a hidden top-level window that is never shown. It owns the pop-up
// menu and the tray icon, its first components (only top-level windows hear that the taskbar
// was re-created), and ends the program when it is closed (also by taskkill) or when Windows
// ends the session.
#include <windows.h>

#include <string>

#include "platform/Form.h"
#include "platform/Menu.h"
#include "platform/TrayIcon.h"

class TTrayForm : public TForm {
protected:
  struct TTrayFormParams {
    const wchar_t* ClassName;
    std::u16string Caption;
    UINT IconId;  // the window's icon and the tray picture
    std::u16string Hint;
    GUID Guid;
    UINT MenuId;  // its first pop-up is the tray menu
  };

  explicit TTrayForm(const TTrayFormParams& Params);

  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

  // A command of the tray menu (or one sent to the window).
  virtual void Command(UINT Id) = 0;

  TMenu* FPopupMenu;
  TTrayIcon* FTrayIcon;
};
