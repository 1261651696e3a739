#pragma once
// An icon in the notification area, owned by a hidden top-level window that forwards its
// messages to HandleMessage. Right button: the pop-up menu, whose commands reach the owner
// as WM_COMMAND; left double-click: OnDblClick. The icon comes back when the taskbar is
// re-created.
#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <optional>
#include <string>

class TTrayIcon {
public:
  using TShellNotify = BOOL(WINAPI*)(DWORD Message, NOTIFYICONDATAW* Data);

  struct TParams {
    HWND Owner;
    HICON Icon;
    std::u16string Hint;  // shows at most 127 characters
    std::optional<GUID> Guid;
    HMENU PopupMenu = nullptr;  // not owned
    TShellNotify ShellNotify = &Shell_NotifyIconW;
  };

  // Adds the icon; raises the system's error when the notification area refuses it.
  explicit TTrayIcon(TParams Params);
  TTrayIcon(const TTrayIcon&) = delete;
  TTrayIcon& operator=(const TTrayIcon&) = delete;
  ~TTrayIcon();

  // Returns true when Msg was the icon's own.
  bool HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam);

  bool UsesGuid() const { return FUsesGuid; }

  std::function<void()> OnDblClick;

  static constexpr UINT CallbackMessage = WM_APP + 0x100;

private:
  NOTIFYICONDATAW Data(bool WithGuid) const;
  void Add();
  void ShowMenu(POINT At);

  TParams FParams;
  bool FUsesGuid = false;
  bool FVersion4 = false;
  UINT FTaskbarCreated;
};
