#pragma once
// Resource ids of echocaster.
#define IDI_MAINICON 1
#define IDI_DLSETTINGS 2
#define IDI_GLYPH_OK 3
#define IDI_GLYPH_CANCEL 4
#define IDM_TRAY 100
#define IDM_EINSTELLUNGEN1 101
#define IDM_BEENDEN1 102
