#include "platform/Window.h"

#include "platform/ErrorReport.h"
#include "platform/SystemError.h"

namespace {

void RegisterClassOnce(WNDPROC Proc, const wchar_t* ClassName, HICON Icon, int WndExtra) {
  WNDCLASSEXW Class = {};
  Class.cbSize = sizeof(Class);
  if (GetClassInfoExW(GetModuleHandleW(nullptr), ClassName, &Class)) return;
  Class.lpfnWndProc = Proc;
  Class.cbWndExtra = WndExtra;
  Class.hInstance = GetModuleHandleW(nullptr);
  Class.lpszClassName = ClassName;
  Class.hIcon = Icon;
  Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  if (!RegisterClassExW(&Class)) RaiseLastOSError();
}

}  // namespace

TWindow::~TWindow() { DestroyHandle(); }

void TWindow::CreateHandle(const TCreateParams& Params) {
  RegisterClassOnce(&TWindow::StaticWndProc, Params.ClassName, Params.Icon, Params.WndExtra);
  HWND Parent = Params.MessageOnly ? HWND_MESSAGE : nullptr;
  if (!CreateWindowExW(Params.ExStyle, Params.ClassName, Params.Caption, Params.Style, 0, 0, 0, 0, Parent, nullptr,
                       GetModuleHandleW(nullptr), this))
    RaiseLastOSError();
}

void TWindow::DestroyHandle() {
  if (!FHandle) return;
  SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
  DestroyWindow(FHandle);
  FHandle = nullptr;
}

LRESULT TWindow::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  return DefWindowProcW(FHandle, Msg, WParam, LParam);
}

LRESULT CALLBACK TWindow::StaticWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_NCCREATE) {
    auto* Self = static_cast<TWindow*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
    Self->FHandle = Wnd;
    SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Self));
  }
  auto* Self = reinterpret_cast<TWindow*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
  if (!Self) return DefWindowProcW(Wnd, Msg, WParam, LParam);
  LRESULT Result = 0;
  RunReported([&] { Result = Self->WndProc(Msg, WParam, LParam); });
  return Result;
}

TUtilWindow::TUtilWindow(TMessageHandler Handler) : FHandler(std::move(Handler)) {
  CreateHandle({.ClassName = L"TUtilWindow"});
}

TUtilWindow::~TUtilWindow() { DestroyHandle(); }

LRESULT TUtilWindow::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  LRESULT Result = 0;
  if (FHandler && FHandler(Msg, WParam, LParam, Result)) return Result;
  return TWindow::WndProc(Msg, WParam, LParam);
}
