#pragma once
// What every control of a modal form has: the name by which the form (and its translation
// table) finds it, and its place, designed at 96 dpi, relative to its parent's client area.
#include <windows.h>

#include <string>
#include <utility>

struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

class TControl {
public:
  // Where a control is made: the window it lies on and the id its notifications carry.
  struct TSite {
    HWND Parent;
    int Id;
  };

  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl() = default;

  const std::string& Name() const { return FName; }
  void SetName(std::string Name) { FName = std::move(Name); }

  // At 96 dpi.
  const TBounds& Bounds() const { return FBounds; }
  // Takes the new bounds once CanResize has had its say on the size.
  void SetBounds(TBounds Bounds);
  // The bounds scaled to Dpi, as a rectangle in the parent's client area.
  RECT ScaledRect(UINT Dpi) const;

protected:
  explicit TControl(TBounds Bounds) : FBounds(Bounds) {}

  // May change the size asked for; false refuses the change.
  virtual bool CanResize(int& NewWidth, int& NewHeight);
  // The bounds have changed.
  virtual void Resized() {}

private:
  std::string FName;
  TBounds FBounds;
};
