#include "platform/Menu.h"

#include "platform/SystemError.h"

TMenu::TMenu(UINT ResourceId) : FMenu(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ResourceId))) {
  if (!FMenu) RaiseLastOSError();
}

TMenu::~TMenu() { DestroyMenu(FMenu); }
