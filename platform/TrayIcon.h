#pragma once
// An icon in the notification area, owned by a hidden top-level window that forwards its
// messages to HandleMessage. Right button: the pop-up menu, whose commands reach the owner
// as WM_COMMAND, then OnMenuClosed; left double-click: OnDblClick.
// A notification area that refuses the icon (the shell not started yet, or busy) raises
// nothing: the icon is added when the taskbar is created, or by a retry every two seconds
// until one succeeds. A re-created taskbar gets the icon again.
#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/GdiHandle.h"

class TTrayIcon {
public:
  using TShellNotify = BOOL(WINAPI*)(DWORD Message, NOTIFYICONDATAW* Data);

  struct TParams {
    HWND Owner;
    HICON Icon;  // owned: destroyed with the tray icon
    std::u16string Hint;  // shows at most 127 characters
    std::optional<GUID> Guid;
    HMENU PopupMenu = nullptr;  // not owned
    TShellNotify ShellNotify = &Shell_NotifyIconW;
  };

  explicit TTrayIcon(TParams Params);
  TTrayIcon(const TTrayIcon&) = delete;
  TTrayIcon& operator=(const TTrayIcon&) = delete;
  ~TTrayIcon();

  // Returns true when Msg was the icon's own.
  bool HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam);

  // Whether the notification area holds the icon (as far as its last answer tells).
  bool Shown() const { return FShown; }

  const std::u16string& Hint() const { return FParams.Hint; }
  // The notification area shows the new tooltip at once, or once it takes the icon.
  void SetHint(std::u16string Hint);

  bool UsesGuid() const { return FUsesGuid; }

  std::function<void()> OnDblClick;
  // Runs once the pop-up menu is closed, whether a command was chosen or not.
  std::function<void()> OnMenuClosed;

  static constexpr UINT CallbackMessage = WM_APP + 0x100;
  // The owner's timer that retries a refused icon.
  static constexpr UINT_PTR RetryTimer = 0x7EA1;
  static constexpr UINT RetryMs = 2000;

private:
  NOTIFYICONDATAW Data(bool WithGuid) const;
  bool Add();
  bool Modify();
  void Restore();
  void SetShown(bool Shown);
  void ShowMenu(POINT At);

  TParams FParams;
  TIconHandle FIcon;
  bool FShown = false;
  bool FUsesGuid = false;
  bool FVersion4 = false;
  UINT FTaskbarCreated;
};
