#pragma once
// Owners of GDI objects and icons (platform/Handle.h).
#include <windows.h>

#include "platform/Handle.h"

using TFontHandle = TOwnedHandle<TNullHandlePolicy<HFONT, &DeleteObject>>;
using TBrushHandle = TOwnedHandle<TNullHandlePolicy<HBRUSH, &DeleteObject>>;
using TIconHandle = TOwnedHandle<TNullHandlePolicy<HICON, &DestroyIcon>>;
