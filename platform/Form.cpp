#include "platform/Form.h"

#include "platform/Application.h"
#include "platform/Wide.h"

TForm::TForm(const wchar_t* ClassName, const std::u16string& Caption, HICON Icon) {
  CreateHandle({.ClassName = ClassName,
                .Caption = Wide(Caption),
                .MessageOnly = false,
                .Style = WS_OVERLAPPEDWINDOW,
                .ExStyle = WS_EX_TOOLWINDOW,
                .Icon = Icon});
}

TForm::~TForm() { DestroyHandle(); }

LRESULT TForm::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (FTrayIcon && FTrayIcon->HandleMessage(Msg, WParam, LParam)) return 0;
  switch (Msg) {
    case WM_COMMAND:
      if (HIWORD(WParam) == 0) Command(LOWORD(WParam));
      return 0;
    case WM_CLOSE:
      Application->Terminate();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (WParam) {
        Application->Terminate();
        ReleaseComponents();
      }
      return 0;
    default:
      return TWindow::WndProc(Msg, WParam, LParam);
  }
}
