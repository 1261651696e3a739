#pragma once
// A program's main form: a hidden top-level window that is never shown. It owns the pop-up
// menu and the tray icon, its first components (only top-level windows hear that the taskbar
// was re-created), and ends the program when it is closed (also by taskkill) or when Windows
// ends the session; once released it ignores its menu's commands and the icon. It holds the
// program's translation dispatcher; its own table names the form (Name, Caption), the tray icon
// (TrayIconName, Hint) and the menu items given. After the tray menu, a form shown modally gets
// the foreground back.
#include <windows.h>

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Form.h"
#include "platform/Menu.h"
#include "platform/TrayIcon.h"
#include "support/Translation.h"

class TTrayForm : public TForm {
public:
  // Where the program's later forms register their tables.
  TTranslationDispatcher& Dispatcher() { return FDispatcher; }

protected:
  struct TTrayFormParams {
    const wchar_t* ClassName;
    std::u16string_view Name;  // the form's component name in Captions
    std::u16string Caption;
    UINT IconId;  // the window's icon and the tray picture
    std::u16string_view TrayIconName;
    std::u16string Hint;
    GUID Guid;
    UINT MenuId;  // its first pop-up is the tray menu
    std::span<const TTranslationRow> Captions;
    std::vector<std::pair<std::u16string_view, UINT>> MenuItems;  // component name, command id
  };

  explicit TTrayForm(const TTrayFormParams& Params);

  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

  // A command of the tray menu (or one sent to the window).
  virtual void Command(UINT Id) = 0;

  // The UI language choice, the last step of FormCreate: the dispatcher takes the user's language
  // (German, which the forms are built with, changes nothing).
  void ApplyUILanguage();

  TMenu* FPopupMenu;
  TTrayIcon* FTrayIcon = nullptr;  // none until it is added

private:
  TTranslationDispatcher FDispatcher;
  TFormTranslation FTranslation;
};
