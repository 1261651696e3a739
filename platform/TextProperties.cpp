#include "platform/TextProperties.h"

#include "platform/Menu.h"
#include "platform/SystemError.h"
#include "support/win/CodePage.h"

TTextProperty WindowCaption(HWND Window) {
  return {[Window] {
            std::wstring Text(static_cast<std::size_t>(GetWindowTextLengthW(Window)) + 1, L'\0');
            Text.resize(static_cast<std::size_t>(GetWindowTextW(Window, Text.data(), static_cast<int>(Text.size()))));
            return FromWide(Text.c_str(), Text.size());
          },
          [Window](const std::u16string& Text) {
            if (!SetWindowTextW(Window, Wide(Text))) RaiseLastOSError();
          }};
}

TTextProperty MenuItemText(HMENU Menu, UINT Id) {
  return {[Menu, Id] { return MenuItemCaption(Menu, Id); },
          [Menu, Id](const std::u16string& Text) { SetMenuItemCaption(Menu, Id, Text); }};
}

TTextProperty TrayIconHint(TTrayIcon& Icon) {
  return {[&Icon] { return Icon.Hint(); }, [&Icon](const std::u16string& Text) { Icon.SetHint(Text); }};
}
