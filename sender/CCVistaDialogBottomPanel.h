#pragma once
// The grey band at the bottom of a dialog, on which its buttons sit: always 41 pixels high
// (at 96 dpi), the full width of its form at the form's bottom edge, a separator line as its
// top row and the fill below, nothing else.
#include "platform/PaintedControl.h"

class TCCVistaDialogBottomPanel : public TPaintedControl {
public:
  explicit TCCVistaDialogBottomPanel(const TSite& Owner);

  static constexpr int BandHeight = 41;
  static constexpr COLORREF FillColor = RGB(240, 240, 240);
  // The fill darkened by 16 of 240 steps of lightness: 210 * 255 / 240 rounds to 223.
  static constexpr COLORREF LineColor = RGB(223, 223, 223);

  void Paint(TCanvas& Canvas) override;

protected:
  bool CanResize(int& NewWidth, int& NewHeight) override;
};
