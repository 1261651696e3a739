#include "platform/DebugTrail.h"

#include <windows.h>

#include "platform/Wide.h"

void DebugTrail(const std::u16string& Line) { OutputDebugStringW(Wide(Line)); }
