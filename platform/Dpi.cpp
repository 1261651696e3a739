#include "platform/Dpi.h"

#include "support/win/DImports.h"

namespace {

// The dpi-aware calls came with Windows 10 version 1607: found at run time, so that the
// programs still start on older Windows.
template <typename F>
F User32Function(const char* Name) {
  return DImports::BindFunction<F>(L"user32.dll", Name);
}

using TGetDpiForWindow = UINT(WINAPI*)(HWND);
using TGetSystemMetricsForDpi = int(WINAPI*)(int, UINT);
using TAdjustWindowRectExForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

UINT ScreenDpi() {
  HDC Screen = GetDC(nullptr);
  const int Dpi = GetDeviceCaps(Screen, LOGPIXELSY);
  ReleaseDC(nullptr, Screen);
  return Dpi > 0 ? static_cast<UINT>(Dpi) : DesignDpi;
}

}  // namespace

UINT WindowDpi(HWND Wnd) {
  static const auto GetDpi = User32Function<TGetDpiForWindow>("GetDpiForWindow");
  const UINT Dpi = GetDpi ? GetDpi(Wnd) : 0;
  return Dpi ? Dpi : ScreenDpi();
}

int SystemMetricForDpi(int Index, UINT Dpi) {
  static const auto GetMetric = User32Function<TGetSystemMetricsForDpi>("GetSystemMetricsForDpi");
  return GetMetric ? GetMetric(Index, Dpi) : GetSystemMetrics(Index);
}

SIZE WindowSizeForClient(SIZE Client, DWORD Style, DWORD ExStyle, UINT Dpi) {
  static const auto Adjust = User32Function<TAdjustWindowRectExForDpi>("AdjustWindowRectExForDpi");
  RECT Rect = {0, 0, Client.cx, Client.cy};
  if (!Adjust || !Adjust(&Rect, Style, FALSE, ExStyle, Dpi)) AdjustWindowRectEx(&Rect, Style, FALSE, ExStyle);
  return {Rect.right - Rect.left, Rect.bottom - Rect.top};
}
