#include "platform/Button.h"

#include "platform/Dpi.h"
#include "platform/Icons.h"

namespace {
constexpr int GlyphSize = 16;  // at 96 dpi
}

TButton::TButton(const TSite& Site, const TParams& Params, const TButtonParams& ButtonParams)
    : TChildControl(Site,
                    {.Name = L"BUTTON",
                     .Style = static_cast<DWORD>(ButtonParams.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP},
                    Params),
      FParams(ButtonParams) {}

void TButton::DpiChanged(UINT Dpi) {
  if (!FParams.GlyphId) return;
  TIconHandle Glyph(LoadIconOfSize(FParams.GlyphId, ScaleToDpi(GlyphSize, Dpi)));
  SendMessageW(Handle(), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(Glyph.Get()));
  FGlyph = std::move(Glyph);
}
