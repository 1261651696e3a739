#pragma once
// A form shown modally, a dialog with a fixed frame. ShowModal centres it on the screen,
// shows it with the focus on its first control in tab order, disables the thread's other
// visible windows and runs a message loop with the dialog keys (Tab, Enter for the default
// button or the focused one, Escape for the cancel button) until a button with a modal
// result is pressed (that result), the window is closed (Cancel) or the application ends
// (Cancel; a quit message is posted again for the main loop), or the session ends (Cancel).
// Then it hides, also when the loop is left by an exception; closing never destroys it. Once
// the form is released, it is not shown again and its window ignores what would reach the
// controls. The layout, designed at 96 dpi, follows the dpi of the monitor it is on.
// Controls are found by name, and the form by its own, for the translation of captions.
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Button.h"
#include "platform/Form.h"
#include "platform/GdiHandle.h"
#include "platform/PaintedControl.h"

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

class TModalForm : public TForm {
public:
  struct TModalFormParams {
    const wchar_t* ClassName;
    std::string Name;  // the form's name in translation tables
    std::u16string Caption;
    SIZE ClientSize;  // at 96 dpi
    COLORREF Color = RGB(255, 255, 255);
    UINT IconId = 0;  // the window's icon, from the resources
    const wchar_t* FontName = L"MS Shell Dlg 2";
    int FontPoints = 8;
  };

  // The modal result, mrCancel once the form is released. Raises Exception when the form is
  // already shown modally (which stays as it is), EOSError when the thread's messages cannot be read.
  virtual int ShowModal();
  bool Modal() const { return FModal; }
  void EndModal() override;
  HWND ModalWindow() const override;
  // Makes the shown form the foreground window.
  void BringToFront();

  // Null when no control has that name.
  TControl* FindControl(std::string_view Name) const;
  // The window whose text is the caption of the control of that name, or the form's own
  // window for the form's name; null when nothing of that name has a caption.
  HWND CaptionWindow(std::string_view Name) const;
  // False when nothing of that name has a caption.
  bool SetCaption(std::string_view Name, const std::u16string& Text);

protected:
  explicit TModalForm(const TModalFormParams& Params);

  // Makes a control of the form, on Parent (a group box of the form) or, without one, on the
  // form itself. Painted controls lie on the form itself.
  template <typename T, typename... TArgs>
  T& Add(std::string Name, TChildControl* Parent, TArgs&&... Args) {
    T& Control = Own(std::make_unique<T>(TControl::TSite{Parent ? Parent->Handle() : Handle(), FNextId++},
                                         std::forward<TArgs>(Args)...));
    Control.SetName(std::move(Name));
    FControls.push_back(&Control);
    if constexpr (std::is_base_of_v<TChildControl, T>) FChildControls.push_back(&Control);
    if constexpr (std::is_base_of_v<TPaintedControl, T>) FPaintedControls.push_back(&Control);
    if constexpr (std::is_base_of_v<TButton, T>) FButtons.push_back(&Control);
    return Control;
  }

  // Call once every control is added: tab order, default button, alignment, and the layout
  // at the dpi of the window's monitor.
  void Loaded();

  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
  void RunModalLoop();
  void Clicked(int Id);
  void ArrangeTabOrder();
  void Layout(UINT Dpi);
  void LoadIcons(UINT Dpi);
  void PlacePaintedControls();
  void CenterOnScreen();
  void FocusFirstControl();
  void PaintClient(HDC Dc);
  HBRUSH BrushBehind(HWND Control, HDC Dc);
  HBRUSH Brush(COLORREF Color);

  TModalFormParams FParams;
  int FNextId = 100;  // clear of IDOK and IDCANCEL, which the dialog keys send
  int FModalResult = mrNone;
  bool FModal = false;
  UINT FDpi = 0;
  TFontHandle FFont;
  TIconHandle FSmallIcon;
  TIconHandle FBigIcon;
  std::vector<std::pair<COLORREF, TBrushHandle>> FBrushes;
  std::vector<TControl*> FControls;
  std::vector<TChildControl*> FChildControls;
  std::vector<TPaintedControl*> FPaintedControls;
  std::vector<TButton*> FButtons;
};
