#include "platform/PaintedControl.h"

#include "platform/Dpi.h"

TPaintedControl::TPaintedControl(const TSite& Site) : TControl({}), FParent(Site.Parent) {}

void TPaintedControl::AlignTo(SIZE DesignClient) {
  if (FAlign == TAlign::Bottom)
    SetBounds({0, DesignClient.cy - Bounds().Height, static_cast<int>(DesignClient.cx), Bounds().Height});
}

void TPaintedControl::Place(UINT Dpi, SIZE Client) {
  FDpi = Dpi;
  FClient = Client;
  FPixelRect = ScaledRect(Dpi);
  if (FAlign == TAlign::Bottom) {
    const int Height = ScaleToDpi(Bounds().Height, Dpi);
    FPixelRect = {0, Client.cy - Height, Client.cx, Client.cy};
  }
  InvalidateRect(FParent, nullptr, FALSE);
}

void TPaintedControl::Paint(TCanvas&) {}

void TPaintedControl::Resized() {
  if (FDpi) Place(FDpi, FClient);
}
