#include "platform/Icons.h"

HICON LoadSmallIcon(UINT ResourceId) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ResourceId), IMAGE_ICON,
                                       GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
}

HICON LoadLargeIcon(UINT ResourceId) { return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ResourceId)); }
