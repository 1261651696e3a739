#include "sender/dl_Settings.h"

#include "platform/TextProperties.h"
#include "resources/SenderCaptions.h"
#include "resources/SenderResources.h"
#include "sender/CVRConfig.h"
#include "support/Utf8.h"

TdlSettings::TdlSettings(TTranslationDispatcher& Dispatcher)
    : TModalForm({.ClassName = ClassName,
                  .Name = "TdlSettings",
                  .Caption = u"Remote Sender Konfiguration",
                  .ClientSize = {297, 207},
                  .Color = RGB(255, 255, 255),
                  .IconId = IDI_DLSETTINGS}),
      GroupBox1(
          &Add<TGroupBox>("GroupBox1", nullptr,
                          TChildControl::TParams{
                              .Bounds = {8, 8, 273, 73}, .TabOrder = 0, .Caption = u"Diese Befehle \u00fcbertragen"})),
      cbFilter_Message(&Add<TCheckBox>("cbFilter_Message", GroupBox1,
                                       TChildControl::TParams{.Bounds = {16, 20, 241, 17},
                                                              .TabOrder = 0,
                                                              .Caption = u"Mitteilung an die Versammlung",
                                                              .Enabled = false})),
      cbFilter_CVAction_Presenter_SetPage(&Add<TCheckBox>(
          "cbFilter_CVAction_Presenter_SetPage", GroupBox1,
          TChildControl::TParams{
              .Bounds = {16, 44, 241, 17}, .TabOrder = 1, .Caption = u"Foliennummer", .Enabled = false})),
      TntGroupBox1(&Add<TGroupBox>(
          "TntGroupBox1", nullptr,
          TChildControl::TParams{
              .Bounds = {8, 88, 273, 57}, .TabOrder = 1, .Caption = u"Netzwerkeinstellungen", .Visible = false})),
      edHost(&Add<TEdit>("edHost", TntGroupBox1, TChildControl::TParams{.Bounds = {40, 20, 225, 21}, .TabOrder = 0})),
      TntLabel1(&Add<TLabel>("TntLabel1", TntGroupBox1,
                             TChildControl::TParams{.Bounds = {8, 28, 26, 13}, .Caption = u"Host:"})),
      BitBtn2(
          &Add<TButton>("BitBtn2", nullptr,
                        TChildControl::TParams{.Bounds = {192, 174, 97, 25}, .TabOrder = 2, .Caption = u"Abbrechen"},
                        TButton::TButtonParams{.ModalResult = mrCancel, .Cancel = true, .GlyphId = IDI_GLYPH_CANCEL})),
      CCVistaDialogBottomPanel1(&Add<TCCVistaDialogBottomPanel>("CCVistaDialogBottomPanel1", nullptr)),
      BitBtn1(&Add<TButton>("BitBtn1", nullptr,
                            TChildControl::TParams{.Bounds = {89, 174, 97, 25}, .TabOrder = 3, .Caption = u"OK"},
                            TButton::TButtonParams{.ModalResult = mrOk, .Default = true, .GlyphId = IDI_GLYPH_OK})),
      FTranslation(SettingsDialogCaptions) {
  Loaded();
  for (const TTranslationRow& Row : SettingsDialogCaptions)
    FTranslation.Bind(Row.Component, Row.Property, WindowCaption(CaptionWindow(Utf8Encode(Row.Component))));
  Dispatcher.Register(FTranslation);
}

int TdlSettings::ShowModal() {
  if (Modal()) {
    BringToFront();
    return mrNone;
  }
  // Released at the session's end: Settings may be gone with the controls.
  if (Released()) return mrCancel;
  CopySettingsToControls();
  const int Result = TModalForm::ShowModal();
  if (Result == mrOk && !Released()) CopyControlsToSettings();
  return Result;
}

void TdlSettings::CopySettingsToControls() {
  cbFilter_Message->SetChecked(Settings->Filter_Message());
  cbFilter_CVAction_Presenter_SetPage->SetChecked(Settings->Filter_CVAction_Presenter_SetPage());
  edHost->SetText(Settings->Host());
}

void TdlSettings::CopyControlsToSettings() {
  Settings->SetFilter_Message(cbFilter_Message->Checked());
  Settings->SetFilter_CVAction_Presenter_SetPage(cbFilter_CVAction_Presenter_SetPage->Checked());
  Settings->SetHost(edHost->Text());
}
