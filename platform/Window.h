#pragma once
// A window bound to an object: messages of the window reach the object's WndProc.
// An exception that leaves WndProc is reported (ErrorReport) and the message counts as handled.
#include <windows.h>

#include <functional>

class TWindow {
public:
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;
  virtual ~TWindow();

  HWND Handle() const { return FHandle; }

protected:
  struct TCreateParams {
    const wchar_t* ClassName;
    const wchar_t* Caption = L"";
    bool MessageOnly = true;  // message-only windows are not seen by EnumWindows or taskkill
    DWORD Style = 0;
    DWORD ExStyle = 0;
    HICON Icon = nullptr;
    int WndExtra = 0;  // DLGWINDOWEXTRA for a window whose WndProc ends in DefDlgProcW
  };

  TWindow() = default;
  // Call from the constructor of the derived class, whose WndProc then receives every message.
  void CreateHandle(const TCreateParams& Params);
  // Call from the destructor of the derived class; later messages go to DefWindowProcW.
  void DestroyHandle();

  virtual LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam);

private:
  static LRESULT CALLBACK StaticWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
  HWND FHandle = nullptr;
};

// A hidden message-only window whose messages go to a function: the notification window
// of a worker thread's owner. Messages the function does not handle go to DefWindowProcW.
class TUtilWindow : public TWindow {
public:
  // Returns true when it handled Msg and set Result.
  using TMessageHandler = std::function<bool(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result)>;

  explicit TUtilWindow(TMessageHandler Handler);
  ~TUtilWindow() override;

protected:
  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
  TMessageHandler FHandler;
};
