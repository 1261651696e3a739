#pragma once
// A menu loaded from the resources; Popup is its first pop-up, the one a tray icon shows.
#include <windows.h>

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
