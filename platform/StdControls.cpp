#include "platform/StdControls.h"

#include <commctrl.h>

TCheckBox::TCheckBox(const TSite& Site, const TParams& Params)
    : TChildControl(Site, {.Name = L"BUTTON", .Style = BS_AUTOCHECKBOX | WS_TABSTOP}, Params) {}

bool TCheckBox::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TCheckBox::SetChecked(bool Checked) {
  SendMessageW(Handle(), BM_SETCHECK, Checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

TGroupBox::TGroupBox(const TSite& Site, const TParams& Params)
    : TChildControl(Site, {.Name = L"BUTTON", .Style = BS_GROUPBOX, .ExStyle = WS_EX_CONTROLPARENT}, Params) {
  SetWindowSubclass(Handle(), &TGroupBox::ForwardingProc, 0, 0);
}

TGroupBox::~TGroupBox() { RemoveWindowSubclass(Handle(), &TGroupBox::ForwardingProc, 0); }

LRESULT CALLBACK TGroupBox::ForwardingProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR) {
  switch (Msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      return SendMessageW(GetParent(Wnd), Msg, WParam, LParam);
    default:
      return DefSubclassProc(Wnd, Msg, WParam, LParam);
  }
}

TLabel::TLabel(const TSite& Site, const TParams& Params)
    : TChildControl(Site, {.Name = L"STATIC", .Style = SS_LEFT}, Params) {}

TEdit::TEdit(const TSite& Site, const TParams& Params)
    : TChildControl(Site, {.Name = L"EDIT", .Style = ES_AUTOHSCROLL | WS_TABSTOP, .ExStyle = WS_EX_CLIENTEDGE},
                    Params) {}
