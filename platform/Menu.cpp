#include "platform/Menu.h"

#include "platform/SystemError.h"
#include "support/win/CodePage.h"

TMenu::TMenu(UINT ResourceId) : FMenu(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ResourceId))) {
  if (!FMenu) RaiseLastOSError();
}

TMenu::~TMenu() { DestroyMenu(FMenu); }

std::u16string MenuItemCaption(HMENU Menu, UINT Id) {
  MENUITEMINFOW Info = {};
  Info.cbSize = sizeof(Info);
  Info.fMask = MIIM_STRING;
  if (!GetMenuItemInfoW(Menu, Id, FALSE, &Info)) RaiseLastOSError();
  std::wstring Text(Info.cch + 1, L'\0');
  Info.dwTypeData = Text.data();
  Info.cch = static_cast<UINT>(Text.size());
  if (!GetMenuItemInfoW(Menu, Id, FALSE, &Info)) RaiseLastOSError();
  return FromWide(Text.c_str());
}

void SetMenuItemCaption(HMENU Menu, UINT Id, const std::u16string& Caption) {
  std::u16string Text = Caption;
  MENUITEMINFOW Info = {};
  Info.cbSize = sizeof(Info);
  Info.fMask = MIIM_STRING;
  Info.dwTypeData = reinterpret_cast<wchar_t*>(Text.data());
  if (!SetMenuItemInfoW(Menu, Id, FALSE, &Info)) RaiseLastOSError();
}
