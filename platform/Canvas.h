#pragma once
// Drawing on a device context with a solid pen and a solid brush, in the coordinates of the
// control being painted.
#include <windows.h>

class TCanvas {
public:
  explicit TCanvas(HDC Dc) : FDc(Dc) {}

  void SetPenColor(COLORREF Color) { FPenColor = Color; }
  void SetBrushColor(COLORREF Color) { FBrushColor = Color; }

  void MoveTo(int X, int Y);
  // A line in the pen's colour, one pixel wide, from the current position to (X, Y), which
  // is left out and becomes the current position.
  void LineTo(int X, int Y);
  // Fills Rect, its right and bottom edges left out, with the brush's colour.
  void FillRect(const RECT& Rect);

private:
  HDC FDc;
  COLORREF FPenColor = RGB(0, 0, 0);
  COLORREF FBrushColor = RGB(255, 255, 255);
};
