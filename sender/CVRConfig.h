#pragma once
// echocaster's settings: one TSettings, Settings, loaded from the settings file at the program's
// start and written back at its end. Nothing that forwards messages reads them. Only the main
// thread touches them.
//
// The class and its property table are portable; Load, Save, the unit's state and the start and
// end steps are Windows code (sender/win/CVRConfigWin.cpp).
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "sender/persistence/Persistent.h"

class TSettings : public TPersistent {
public:
  // Both switches true, Host empty.
  TSettings() = default;

  bool Filter_Message() const { return FFilter_Message; }
  void SetFilter_Message(bool Value) { FFilter_Message = Value; }
  bool Filter_CVAction_Presenter_SetPage() const { return FFilter_CVAction_Presenter_SetPage; }
  void SetFilter_CVAction_Presenter_SetPage(bool Value) { FFilter_CVAction_Presenter_SetPage = Value; }
  const std::u16string& Host() const { return FHost; }
  void SetHost(const std::u16string& Value) { FHost = Value; }

  // Both work on Settings and SettingsFileName, whatever object they are called on; errors
  // pass to the caller. Load does nothing when there is no file; without a settings file it
  // reads a save's temporary file, which then takes the settings file's name.
  void Load();
  void Save();

  std::string_view ClassName() const override { return "TSettings"; }
  // Filter_Message, Filter_CVAction_Presenter_SetPage, Host: no declared defaults, all stored.
  std::span<const TPropInfo> Properties() const override;

private:
  bool FFilter_CVAction_Presenter_SetPage = true;
  bool FFilter_Message = true;
  std::u16string FHost;
};

// The one instance, from InitializeSettings to FinalizeSettings.
extern std::unique_ptr<TSettings> Settings;
// Full path of the settings file, fixed by InitializeSettings.
extern std::u16string SettingsFileName;

// Before any window: the folder <local application data>\Cantivo\Remote Sender\ is created,
// Settings made and loaded from RemoteSender.cfg there. Every error of the load is dropped.
void InitializeSettings();
// After every form is gone: Settings is saved (its errors pass to the caller, the file then
// keeps its content), freed, and the file name cleared.
void FinalizeSettings();
