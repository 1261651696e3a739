#pragma once
// The plain controls of a modal form: check box, group box, label and single-line edit.
#include "platform/ChildControl.h"

class TCheckBox : public TChildControl {
public:
  TCheckBox(const TSite& Site, const TParams& Params);

  bool Checked() const;
  void SetChecked(bool Checked);
};

// A frame with a caption that holds other controls: they are made with the group box's
// window as their parent, hide with it, and the Tab key reaches them. Their notifications go
// on to the group box's own parent, the form.
class TGroupBox : public TChildControl {
public:
  TGroupBox(const TSite& Site, const TParams& Params);
  ~TGroupBox() override;

private:
  static LRESULT CALLBACK ForwardingProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR Id, DWORD_PTR Data);
};

class TLabel : public TChildControl {
public:
  TLabel(const TSite& Site, const TParams& Params);
};

// Its text is the caption.
class TEdit : public TChildControl {
public:
  TEdit(const TSite& Site, const TParams& Params);

  std::u16string Text() const { return Caption(); }
  void SetText(const std::u16string& Text) { SetCaption(Text); }
};
