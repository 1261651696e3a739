#include "platform/TrayForm.h"

#include "platform/Application.h"
#include "platform/Dpi.h"
#include "platform/Icons.h"
#include "platform/TextProperties.h"
#include "support/win/CodePage.h"
#include "support/win/DUtilWin.h"

TTrayForm::TTrayForm(const TTrayFormParams& Params)
    : TForm({.ClassName = Params.ClassName,
             .Caption = Wide(Params.Caption),
             .MessageOnly = false,
             .Style = WS_OVERLAPPEDWINDOW,
             .ExStyle = WS_EX_TOOLWINDOW,
             .Icon = LoadLargeIcon(Params.IconId)}),
      FPopupMenu(&Own(std::make_unique<TMenu>(Params.MenuId))),
      FTranslation(Params.Captions) {
  // Adding the icon waits for the notification area, and a message sent to this window meanwhile
  // (the session's end) is handled then: it finds no icon yet.
  FTrayIcon = &Own(std::make_unique<TTrayIcon>(TTrayIcon::TParams{
      .Owner = Handle(),
      .Icon = LoadSmallIcon(Params.IconId, WindowDpi(Handle())),
      .Hint = Params.Hint,
      .Guid = Params.Guid,
      .PopupMenu = FPopupMenu->Popup(),
  }));
  FTranslation.Bind(Params.Name, u"Caption", WindowCaption(Handle()));
  FTranslation.Bind(Params.TrayIconName, u"Hint", TrayIconHint(*FTrayIcon));
  for (const auto& [Name, Id] : Params.MenuItems)
    FTranslation.Bind(Name, u"Caption", MenuItemText(FPopupMenu->Popup(), Id));
  FDispatcher.Register(FTranslation);
  // The menu took the foreground from a form shown modally (or the taskbar had it): it goes back.
  FTrayIcon->OnMenuClosed = [] {
    if (HWND Modal = Application ? Application->ModalWindow() : nullptr) SetForegroundWindow(Modal);
  };
}

void TTrayForm::ApplyUILanguage() {
  const TLanguage Language = UserUILanguage();
  if (Language != FDispatcher.ActiveLanguage()) FDispatcher.SetActiveLanguage(Language);
}

LRESULT TTrayForm::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (!Released() && FTrayIcon && FTrayIcon->HandleMessage(Msg, WParam, LParam)) return 0;
  switch (Msg) {
    case WM_COMMAND:
      // A command still queued when the form was released would reach freed parts.
      if (HIWORD(WParam) == 0 && !Released()) Command(LOWORD(WParam));
      return 0;
    case WM_CLOSE:
      Application->Terminate();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (WParam) Application->EndSession();
      return 0;
    default:
      return TForm::WndProc(Msg, WParam, LParam);
  }
}
