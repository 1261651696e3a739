#include "platform/Icons.h"

#include "platform/Dpi.h"

HICON LoadIconOfSize(UINT ResourceId, int Size) {
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ResourceId), IMAGE_ICON, Size, Size, 0));
}

HICON LoadSmallIcon(UINT ResourceId, UINT Dpi) {
  return LoadIconOfSize(ResourceId, SystemMetricForDpi(SM_CXSMICON, Dpi));
}

HICON LoadLargeIcon(UINT ResourceId) { return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ResourceId)); }
