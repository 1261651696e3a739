#include "platform/ModalForm.h"

#include <algorithm>
#include <climits>
#include <map>

#include "platform/Application.h"
#include "platform/Dpi.h"
#include "platform/Icons.h"
#include "platform/SystemError.h"
#include "support/Exception.h"
#include "support/win/CodePage.h"

namespace {

constexpr DWORD FormStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;
constexpr DWORD FormExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT;

// The thread's visible, enabled top-level windows other than the modal form, disabled while
// it is shown, as a modal dialog's owner is.
class TDisabledWindows {
public:
  explicit TDisabledWindows(HWND Modal) : FModal(Modal) {
    EnumThreadWindows(GetCurrentThreadId(), &TDisabledWindows::Disable, reinterpret_cast<LPARAM>(this));
  }
  TDisabledWindows(const TDisabledWindows&) = delete;
  TDisabledWindows& operator=(const TDisabledWindows&) = delete;
  ~TDisabledWindows() {
    for (HWND Wnd : FWindows) EnableWindow(Wnd, TRUE);
  }

private:
  static BOOL CALLBACK Disable(HWND Wnd, LPARAM Self) {
    auto& This = *reinterpret_cast<TDisabledWindows*>(Self);
    if (Wnd != This.FModal && IsWindowVisible(Wnd) && IsWindowEnabled(Wnd)) {
      EnableWindow(Wnd, FALSE);
      This.FWindows.push_back(Wnd);
    }
    return TRUE;
  }

  HWND FModal;
  std::vector<HWND> FWindows;
};

}  // namespace

TModalForm::TModalForm(const TModalFormParams& Params)
    : TForm({.ClassName = Params.ClassName,
             .Caption = Wide(Params.Caption),
             .MessageOnly = false,
             .Style = FormStyle,
             .ExStyle = FormExStyle,
             .WndExtra = DLGWINDOWEXTRA}),
      FParams(Params) {}

int TModalForm::ShowModal() {
  if (FModal) throw Exception(u"The form is shown modally already");
  if (Released()) return mrCancel;
  FModalResult = mrNone;
  CenterOnScreen();
  if (WindowDpi(Handle()) != FDpi) {
    Layout(WindowDpi(Handle()));
    CenterOnScreen();
  }
  // Hidden and no longer modal however the loop is left.
  struct TModalState {
    TModalForm& Form;
    ~TModalState() {
      ShowWindow(Form.Handle(), SW_HIDE);
      Form.FModal = false;
    }
  } State{*this};
  FModal = true;
  TDisabledWindows Disabled(Handle());
  ShowWindow(Handle(), SW_SHOW);
  SetForegroundWindow(Handle());
  FocusFirstControl();
  RunModalLoop();
  return FModalResult;
}

// The loop itself ends at its next message: Windows may end the process before it comes.
void TModalForm::EndModal() {
  if (!FModal) return;
  FModalResult = mrCancel;
  ShowWindow(Handle(), SW_HIDE);
}

HWND TModalForm::ModalWindow() const { return FModal && !Released() ? Handle() : nullptr; }

void TModalForm::RunModalLoop() {
  MSG Msg;
  while (FModalResult == mrNone) {
    if (Application && Application->Terminated()) {
      FModalResult = mrCancel;
      break;
    }
    const BOOL Got = GetMessageW(&Msg, nullptr, 0, 0);
    if (Got == -1) RaiseLastOSError();
    if (Got == 0) {
      PostQuitMessage(static_cast<int>(Msg.wParam));
      FModalResult = mrCancel;
      break;
    }
    if (!IsDialogMessageW(Handle(), &Msg)) {
      TranslateMessage(&Msg);
      DispatchMessageW(&Msg);
    }
  }
}

void TModalForm::BringToFront() { SetForegroundWindow(Handle()); }

TControl* TModalForm::FindControl(std::string_view Name) const {
  for (TControl* Control : FControls)
    if (Control->Name() == Name) return Control;
  return nullptr;
}

HWND TModalForm::CaptionWindow(std::string_view Name) const {
  if (Name == FParams.Name) return Handle();
  const auto* Control = dynamic_cast<const TChildControl*>(FindControl(Name));
  return Control ? Control->Handle() : nullptr;
}

bool TModalForm::SetCaption(std::string_view Name, const std::u16string& Text) {
  HWND Window = CaptionWindow(Name);
  return Window && SetWindowTextW(Window, Wide(Text));
}

void TModalForm::Loaded() {
  ArrangeTabOrder();
  for (TButton* Button : FButtons)
    if (Button->Default()) SendMessageW(Handle(), DM_SETDEFID, GetDlgCtrlID(Button->Handle()), 0);
  for (TPaintedControl* Control : FPaintedControls) Control->AlignTo(FParams.ClientSize);
  Layout(WindowDpi(Handle()));
}

// The Tab key follows the order of the windows among their siblings.
void TModalForm::ArrangeTabOrder() {
  std::vector<TChildControl*> Sorted = FChildControls;
  std::stable_sort(Sorted.begin(), Sorted.end(), [](const TChildControl* A, const TChildControl* B) {
    const auto Key = [](const TChildControl* C) { return C->TabOrder() < 0 ? INT_MAX : C->TabOrder(); };
    return Key(A) < Key(B);
  });
  std::map<HWND, HWND> LastOfParent;
  for (TChildControl* Control : Sorted) {
    HWND& Last = LastOfParent[GetParent(Control->Handle())];
    SetWindowPos(Control->Handle(), Last ? Last : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Last = Control->Handle();
  }
}

void TModalForm::Layout(UINT Dpi) {
  FDpi = Dpi;
  TFontHandle Font(CreateFontW(-MulDiv(FParams.FontPoints, static_cast<int>(Dpi), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                               FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               DEFAULT_PITCH | FF_DONTCARE, FParams.FontName));
  const SIZE Client = {ScaleToDpi(FParams.ClientSize.cx, Dpi), ScaleToDpi(FParams.ClientSize.cy, Dpi)};
  // The frame follows the dpi Windows gives the window, the client area the layout's.
  const SIZE Window = WindowSizeForClient(Client, FormStyle, FormExStyle, WindowDpi(Handle()));
  SetWindowPos(Handle(), nullptr, 0, 0, Window.cx, Window.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (TChildControl* Control : FChildControls) Control->Place(Dpi, Font.Get());
  FFont = std::move(Font);
  PlacePaintedControls();
  LoadIcons(Dpi);
  InvalidateRect(Handle(), nullptr, TRUE);
}

void TModalForm::LoadIcons(UINT Dpi) {
  if (!FParams.IconId) return;
  TIconHandle Small(LoadSmallIcon(FParams.IconId, Dpi));
  TIconHandle Big(LoadIconOfSize(FParams.IconId, SystemMetricForDpi(SM_CXICON, Dpi)));
  SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(Small.Get()));
  SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Big.Get()));
  FSmallIcon = std::move(Small);
  FBigIcon = std::move(Big);
}

void TModalForm::PlacePaintedControls() {
  RECT Client;
  GetClientRect(Handle(), &Client);
  for (TPaintedControl* Control : FPaintedControls) Control->Place(FDpi, {Client.right, Client.bottom});
}

void TModalForm::CenterOnScreen() {
  RECT Rect;
  GetWindowRect(Handle(), &Rect);
  const int Width = Rect.right - Rect.left;
  const int Height = Rect.bottom - Rect.top;
  SetWindowPos(Handle(), nullptr, (GetSystemMetrics(SM_CXSCREEN) - Width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - Height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Through the dialog manager, which also makes a focused push button the one Enter presses.
void TModalForm::FocusFirstControl() {
  if (HWND First = GetNextDlgTabItem(Handle(), nullptr, FALSE))
    SendMessageW(Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(First), TRUE);
}

void TModalForm::Clicked(int Id) {
  for (TButton* Button : FButtons) {
    const bool Pressed = Id == IDCANCEL ? Button->Cancel() : GetDlgCtrlID(Button->Handle()) == Id;
    if (Pressed && Button->Enabled() && Button->Visible()) {
      if (Button->ModalResult() != mrNone) FModalResult = Button->ModalResult();
      return;
    }
  }
}

void TModalForm::PaintClient(HDC Dc) {
  RECT Client;
  GetClientRect(Handle(), &Client);
  const int Saved = SaveDC(Dc);
  for (TPaintedControl* Control : FPaintedControls) {
    const RECT& Rect = Control->PixelRect();
    if (Control->Opaque()) ExcludeClipRect(Dc, Rect.left, Rect.top, Rect.right, Rect.bottom);
  }
  FillRect(Dc, &Client, Brush(FParams.Color));
  RestoreDC(Dc, Saved);
  for (TPaintedControl* Control : FPaintedControls) {
    const RECT& Rect = Control->PixelRect();
    const int Inner = SaveDC(Dc);
    OffsetViewportOrgEx(Dc, Rect.left, Rect.top, nullptr);
    IntersectClipRect(Dc, 0, 0, Rect.right - Rect.left, Rect.bottom - Rect.top);
    TCanvas Canvas(Dc);
    Control->Paint(Canvas);
    RestoreDC(Dc, Inner);
  }
}

// The colour of the form or of the opaque painted control under the middle of Control.
HBRUSH TModalForm::BrushBehind(HWND Control, HDC Dc) {
  RECT Rect;
  GetWindowRect(Control, &Rect);
  MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&Rect), 2);
  const POINT Middle = {(Rect.left + Rect.right) / 2, (Rect.top + Rect.bottom) / 2};
  COLORREF Color = FParams.Color;
  for (TPaintedControl* Painted : FPaintedControls)
    if (Painted->Opaque() && PtInRect(&Painted->PixelRect(), Middle)) Color = Painted->Color();
  SetBkColor(Dc, Color);
  SetTextColor(Dc, GetSysColor(COLOR_WINDOWTEXT));
  return Brush(Color);
}

HBRUSH TModalForm::Brush(COLORREF Color) {
  for (const auto& [Known, Handle] : FBrushes)
    if (Known == Color) return Handle.Get();
  FBrushes.emplace_back(Color, TBrushHandle(CreateSolidBrush(Color)));
  return FBrushes.back().second.Get();
}

LRESULT TModalForm::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  // The controls are gone: a late repaint, click or dpi change must not reach them.
  if (Released()) return DefDlgProcW(Handle(), Msg, WParam, LParam);
  switch (Msg) {
    case WM_COMMAND:
      if (HIWORD(WParam) == BN_CLICKED) Clicked(LOWORD(WParam));
      return 0;
    case WM_CLOSE:
      if (FModal) FModalResult = mrCancel;
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT Paint;
      HDC Dc = BeginPaint(Handle(), &Paint);
      PaintClient(Dc);
      EndPaint(Handle(), &Paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintClient(reinterpret_cast<HDC>(WParam));
      return 0;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(BrushBehind(reinterpret_cast<HWND>(LParam), reinterpret_cast<HDC>(WParam)));
    case WM_CTLCOLORDLG:
      return reinterpret_cast<LRESULT>(Brush(FParams.Color));
    case WM_SIZE:
      PlacePaintedControls();
      return 0;
    case WM_DPICHANGED: {
      const RECT& Suggested = *reinterpret_cast<const RECT*>(LParam);
      Layout(LOWORD(WParam));
      SetWindowPos(Handle(), nullptr, Suggested.left, Suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    default:
      return DefDlgProcW(Handle(), Msg, WParam, LParam);
  }
}
