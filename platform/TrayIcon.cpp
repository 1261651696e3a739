#include "platform/TrayIcon.h"

#include <windowsx.h>

#include <algorithm>

#include "support/win/CodePage.h"

namespace {
constexpr UINT IconId = 1;  // the notification area finds icons by window and id, GUID or not
}

TTrayIcon::TTrayIcon(TParams Params)
    : FParams(std::move(Params)), FIcon(FParams.Icon), FTaskbarCreated(RegisterWindowMessageW(L"TaskbarCreated")) {
  SetShown(Add());
}

TTrayIcon::~TTrayIcon() {
  KillTimer(FParams.Owner, RetryTimer);
  if (!FShown) return;
  NOTIFYICONDATAW D = Data(FUsesGuid);
  FParams.ShellNotify(NIM_DELETE, &D);
}

NOTIFYICONDATAW TTrayIcon::Data(bool WithGuid) const {
  NOTIFYICONDATAW D = {};
  D.cbSize = sizeof(D);
  D.hWnd = FParams.Owner;
  D.uID = IconId;
  D.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
  D.uCallbackMessage = CallbackMessage;
  D.hIcon = FParams.Icon;
  const std::size_t TipLength = std::min<std::size_t>(FParams.Hint.size(), 127);
  std::copy_n(FParams.Hint.data(), TipLength, D.szTip);
  if (WithGuid && FParams.Guid) {
    D.uFlags |= NIF_GUID;
    D.guidItem = *FParams.Guid;
  }
  return D;
}

bool TTrayIcon::Add() {
  // Windows ties an icon's GUID to the executable's path: a moved program is refused, so
  // the icon is added without its GUID then.
  NOTIFYICONDATAW D = Data(true);
  FUsesGuid = FParams.Guid.has_value() && FParams.ShellNotify(NIM_ADD, &D);
  if (!FUsesGuid) {
    D = Data(false);
    if (!FParams.ShellNotify(NIM_ADD, &D)) return false;
  }
  D.uVersion = NOTIFYICON_VERSION_4;
  FVersion4 = FParams.ShellNotify(NIM_SETVERSION, &D);
  return true;
}

bool TTrayIcon::Modify() {
  NOTIFYICONDATAW D = Data(FUsesGuid);
  return FParams.ShellNotify(NIM_MODIFY, &D);
}

// A shell that still holds the icon (also one whose refusal came after it took the icon)
// takes a modification; an adding would fail there.
void TTrayIcon::Restore() { SetShown(Modify() || Add()); }

void TTrayIcon::SetShown(bool Shown) {
  FShown = Shown;
  if (Shown) {
    KillTimer(FParams.Owner, RetryTimer);
  } else {
    SetTimer(FParams.Owner, RetryTimer, RetryMs, nullptr);
  }
}

void TTrayIcon::SetHint(std::u16string Hint) {
  FParams.Hint = std::move(Hint);
  if (FShown) Modify();
}

bool TTrayIcon::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == FTaskbarCreated) {
    Restore();
    return false;  // other icons of the same window want to hear it too
  }
  if (Msg == WM_TIMER && WParam == RetryTimer) {
    Restore();
    return true;
  }
  if (Msg != CallbackMessage) return false;
  const UINT Event = FVersion4 ? LOWORD(LParam) : static_cast<UINT>(LParam);
  if (Event == WM_LBUTTONDBLCLK && OnDblClick) OnDblClick();
  // With version 4 the right button arrives as WM_CONTEXTMENU, the anchor point in WParam.
  if (FVersion4 && Event == WM_CONTEXTMENU) ShowMenu({GET_X_LPARAM(WParam), GET_Y_LPARAM(WParam)});
  if (!FVersion4 && Event == WM_RBUTTONUP) {
    POINT At;
    GetCursorPos(&At);
    ShowMenu(At);
  }
  return true;
}

void TTrayIcon::ShowMenu(POINT At) {
  if (!FParams.PopupMenu) return;
  // Without the foreground the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(FParams.Owner);
  TrackPopupMenuEx(FParams.PopupMenu, TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, At.x, At.y, FParams.Owner, nullptr);
  PostMessageW(FParams.Owner, WM_NULL, 0, 0);
  if (OnMenuClosed) OnMenuClosed();
}
