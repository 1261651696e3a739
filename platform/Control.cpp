#include "platform/Control.h"

#include "platform/Dpi.h"

void TControl::SetBounds(TBounds Bounds) {
  if (!CanResize(Bounds.Width, Bounds.Height)) return;
  FBounds = Bounds;
  Resized();
}

RECT TControl::ScaledRect(UINT Dpi) const {
  const int Left = ScaleToDpi(FBounds.Left, Dpi);
  const int Top = ScaleToDpi(FBounds.Top, Dpi);
  return {Left, Top, Left + ScaleToDpi(FBounds.Width, Dpi), Top + ScaleToDpi(FBounds.Height, Dpi)};
}

bool TControl::CanResize(int&, int&) { return true; }
