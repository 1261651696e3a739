#include "sender/CCVistaDialogBottomPanel.h"

TCCVistaDialogBottomPanel::TCCVistaDialogBottomPanel(const TSite& Owner) : TPaintedControl(Owner) {
  SetAlign(TAlign::Bottom);
  SetBounds({0, 0, 0, BandHeight});
  SetOpaque(true);
  SetColor(FillColor);
}

bool TCCVistaDialogBottomPanel::CanResize(int& NewWidth, int& NewHeight) {
  NewHeight = BandHeight;
  return TPaintedControl::CanResize(NewWidth, NewHeight);
}

void TCCVistaDialogBottomPanel::Paint(TCanvas& Canvas) {
  TPaintedControl::Paint(Canvas);
  Canvas.SetPenColor(LineColor);
  Canvas.MoveTo(0, 0);
  Canvas.LineTo(PixelWidth(), 0);
  Canvas.SetBrushColor(FillColor);
  Canvas.FillRect({0, 1, PixelWidth(), PixelHeight()});
}
