#pragma once
// A menu loaded from the resources; Popup is its first pop-up, the one a tray icon shows. Item
// captions are read and changed by command id.
#include <windows.h>

#include <string>

class TMenu {
public:
  explicit TMenu(UINT ResourceId);
  TMenu(const TMenu&) = delete;
  TMenu& operator=(const TMenu&) = delete;
  ~TMenu();

  HMENU Popup() const { return GetSubMenu(FMenu, 0); }

private:
  HMENU FMenu;
};

// The caption of the item with command Id in Menu or its submenus; raises EOSError when there is
// none.
std::u16string MenuItemCaption(HMENU Menu, UINT Id);
void SetMenuItemCaption(HMENU Menu, UINT Id, const std::u16string& Caption);
