#pragma once
// A push button with a picture beside its caption (an icon of the program's resources, loaded
// at the size the dpi asks for). Pressing a button that has a modal result ends its form's
// modal loop with that result. The form's default button answers Enter, its cancel button
// Escape.
#include "platform/ChildControl.h"
#include "platform/GdiHandle.h"

class TButton : public TChildControl {
public:
  struct TButtonParams {
    int ModalResult = 0;  // none
    bool Default = false;
    bool Cancel = false;
    UINT GlyphId = 0;  // icon resource; 0: none
  };

  TButton(const TSite& Site, const TParams& Params, const TButtonParams& ButtonParams);

  int ModalResult() const { return FParams.ModalResult; }
  bool Default() const { return FParams.Default; }
  bool Cancel() const { return FParams.Cancel; }

protected:
  void DpiChanged(UINT Dpi) override;

private:
  TButtonParams FParams;
  TIconHandle FGlyph;
};
