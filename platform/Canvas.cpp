#include "platform/Canvas.h"

void TCanvas::MoveTo(int X, int Y) { MoveToEx(FDc, X, Y, nullptr); }

void TCanvas::LineTo(int X, int Y) {
  HPEN Pen = CreatePen(PS_SOLID, 1, FPenColor);
  HGDIOBJ Old = SelectObject(FDc, Pen);
  ::LineTo(FDc, X, Y);
  SelectObject(FDc, Old);
  DeleteObject(Pen);
}

void TCanvas::FillRect(const RECT& Rect) {
  HBRUSH Brush = CreateSolidBrush(FBrushColor);
  ::FillRect(FDc, &Rect, Brush);
  DeleteObject(Brush);
}
