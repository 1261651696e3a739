#pragma once
// Dots per inch and sizes that follow them. Layouts are designed at 96 dpi and scaled to the
// monitor a window is on (per-monitor aware programs), or to the system's dpi where Windows
// is older than 10 (version 1607) and knows only that.
#include <windows.h>

constexpr UINT DesignDpi = 96;

// A length at 96 dpi scaled to Dpi, rounded half away from zero.
inline int ScaleToDpi(int Value, UINT Dpi) { return MulDiv(Value, static_cast<int>(Dpi), DesignDpi); }

// The dpi of the monitor the window is on.
UINT WindowDpi(HWND Wnd);
// GetSystemMetrics for that dpi.
int SystemMetricForDpi(int Index, UINT Dpi);
// The size of a window of that style whose client area has the size Client.
SIZE WindowSizeForClient(SIZE Client, DWORD Style, DWORD ExStyle, UINT Dpi);
