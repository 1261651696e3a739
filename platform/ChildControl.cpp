#include "platform/ChildControl.h"

#include "platform/Dpi.h"
#include "platform/SystemError.h"
#include "support/win/CodePage.h"

TChildControl::TChildControl(const TSite& Site, const TClass& Class, const TParams& Params)
    : TControl(Params.Bounds), FTabOrder(Params.TabOrder) {
  const DWORD Style = WS_CHILD | Class.Style | (Params.Visible ? WS_VISIBLE : 0) | (Params.Enabled ? 0 : WS_DISABLED);
  const RECT Rect = ScaledRect(DesignDpi);
  FHandle = CreateWindowExW(Class.ExStyle, Class.Name, Wide(Params.Caption), Style, Rect.left, Rect.top,
                            Rect.right - Rect.left, Rect.bottom - Rect.top, Site.Parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(Site.Id)), GetModuleHandleW(nullptr), nullptr);
  if (!FHandle) RaiseLastOSError();
}

TChildControl::~TChildControl() { DestroyWindow(FHandle); }

std::u16string TChildControl::Caption() const {
  std::wstring Text(static_cast<std::size_t>(GetWindowTextLengthW(FHandle)) + 1, L'\0');
  const int Length = GetWindowTextW(FHandle, Text.data(), static_cast<int>(Text.size()));
  return FromWide(Text.data(), static_cast<std::size_t>(Length));
}

void TChildControl::SetCaption(const std::u16string& Text) { SetWindowTextW(FHandle, Wide(Text)); }

bool TChildControl::Enabled() const { return IsWindowEnabled(FHandle); }

bool TChildControl::Visible() const { return GetWindowLongPtrW(FHandle, GWL_STYLE) & WS_VISIBLE; }

void TChildControl::Place(UINT Dpi, HFONT Font) {
  FDpi = Dpi;
  DpiChanged(Dpi);
  SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
  Resized();
  InvalidateRect(FHandle, nullptr, TRUE);
}

void TChildControl::Resized() {
  const RECT Rect = ScaledRect(FDpi ? FDpi : DesignDpi);
  SetWindowPos(FHandle, nullptr, Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}
