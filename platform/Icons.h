#pragma once
// Icons from the program's resources.
#include <windows.h>

// The small size the notification area shows.
HICON LoadSmallIcon(UINT ResourceId);
// The size of a window's own icon.
HICON LoadLargeIcon(UINT ResourceId);
