#pragma once
// Icons from the program's resources. Each loaded icon is the caller's to destroy.
#include <windows.h>

// Size x Size pixels, from the resource's image that fits best.
HICON LoadIconOfSize(UINT ResourceId, int Size);
// The small size (title bars, the notification area) at Dpi.
HICON LoadSmallIcon(UINT ResourceId, UINT Dpi);
// The size of a window class's icon at the system's dpi.
HICON LoadLargeIcon(UINT ResourceId);
