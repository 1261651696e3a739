#pragma once
// The text properties our translation dispatcher reaches (support/Translation.h): a window's
// caption (forms and dialog controls), a menu item's caption, a tray icon's tooltip.
#include <windows.h>

#include "platform/TrayIcon.h"
#include "support/Translation.h"

TTextProperty WindowCaption(HWND Window);
TTextProperty MenuItemText(HMENU Menu, UINT Id);
TTextProperty TrayIconHint(TTrayIcon& Icon);
