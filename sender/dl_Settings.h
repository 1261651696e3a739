#pragma once
// The sender's settings dialog: shows Settings and, closed with OK, stores its controls back
// into Settings (the file is written at the program's end). Both switches are shown but cannot
// be changed, and the host name's group is hidden, so OK stores what was shown. Its captions
// follow the active language of the dispatcher it registers with.
#include "platform/Button.h"
#include "platform/ModalForm.h"
#include "platform/StdControls.h"
#include "sender/CCVistaDialogBottomPanel.h"
#include "support/Translation.h"

class TdlSettings : public TModalForm {
public:
  // Comes up in Dispatcher's active language, and follows it.
  explicit TdlSettings(TTranslationDispatcher& Dispatcher);

  // Fills the controls from Settings, runs the modal loop and, after OK only, stores the
  // controls into Settings. Asked again while it is shown, it brings the dialog to the front
  // and returns mrNone, and nothing else. Once the form is released it returns mrCancel and
  // touches nothing.
  int ShowModal() override;
  void CopySettingsToControls();
  void CopyControlsToSettings();

  static constexpr const wchar_t* ClassName = L"TdlSettings";

  TGroupBox* GroupBox1;
  TCheckBox* cbFilter_Message;
  TCheckBox* cbFilter_CVAction_Presenter_SetPage;
  TGroupBox* TntGroupBox1;
  TEdit* edHost;
  TLabel* TntLabel1;
  TButton* BitBtn2;
  TCCVistaDialogBottomPanel* CCVistaDialogBottomPanel1;
  TButton* BitBtn1;

private:
  TFormTranslation FTranslation;
};
