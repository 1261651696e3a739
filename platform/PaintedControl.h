#pragma once
// A control without a window of its own, drawn on its parent's surface when the parent
// paints. An opaque one paints all of its area, and the parent draws nothing behind it.
#include "platform/Canvas.h"
#include "platform/Control.h"

class TPaintedControl : public TControl {
public:
  enum class TAlign { None, Bottom };

  bool Opaque() const { return FOpaque; }
  // The colour controls lying on it are given as their background.
  COLORREF Color() const { return FColor; }

  // Its place in a parent whose client area (at 96 dpi: DesignClient; now: Client) the
  // parent gives; an aligned control follows the parent's edge.
  void AlignTo(SIZE DesignClient);
  void Place(UINT Dpi, SIZE Client);
  // Its place in the parent's client area, in pixels, as last placed.
  const RECT& PixelRect() const { return FPixelRect; }

  // Draws the control: the canvas has its origin at the control's top left corner and is
  // clipped to the control.
  virtual void Paint(TCanvas& Canvas);

protected:
  explicit TPaintedControl(const TSite& Site);

  void SetAlign(TAlign Align) { FAlign = Align; }
  void SetOpaque(bool Opaque) { FOpaque = Opaque; }
  void SetColor(COLORREF Color) { FColor = Color; }

  int PixelWidth() const { return FPixelRect.right - FPixelRect.left; }
  int PixelHeight() const { return FPixelRect.bottom - FPixelRect.top; }

  void Resized() override;

private:
  HWND FParent;
  UINT FDpi = 0;  // not placed yet
  SIZE FClient = {};
  TAlign FAlign = TAlign::None;
  bool FOpaque = false;
  COLORREF FColor = RGB(255, 255, 255);
  RECT FPixelRect = {};
};
