#pragma once
// A control with a window of its own, made from one of the system's control classes, as a
// child of its form or of a group box of the form.
#include <string>

#include "platform/Control.h"

class TChildControl : public TControl {
public:
  struct TParams {
    TBounds Bounds;
    int TabOrder = -1;  // its place among its siblings for the Tab key; -1: after them
    std::u16string Caption = {};
    bool Enabled = true;
    bool Visible = true;
  };

  ~TChildControl() override;

  HWND Handle() const { return FHandle; }
  int TabOrder() const { return FTabOrder; }

  std::u16string Caption() const;
  void SetCaption(const std::u16string& Text);
  bool Enabled() const;
  bool Visible() const;

  // Moves the control to its place at Dpi and gives it Font.
  void Place(UINT Dpi, HFONT Font);

protected:
  struct TClass {
    const wchar_t* Name;
    DWORD Style;
    DWORD ExStyle = 0;
  };

  TChildControl(const TSite& Site, const TClass& Class, const TParams& Params);

  // Called by Place before the control moves.
  virtual void DpiChanged(UINT) {}
  void Resized() override;

private:
  HWND FHandle;
  int FTabOrder;
  UINT FDpi = 0;  // not placed yet
};
