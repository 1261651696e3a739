// The Windows half of CVRConfig: the settings file, and the program's start and end steps.
#include "sender/CVRConfig.h"

#include "platform/Files.h"
#include "sender/persistence/win/ObjectFile.h"
#include "support/win/DUtil.h"

std::unique_ptr<TSettings> Settings;
std::u16string SettingsFileName;

void TSettings::Load() {
  if (FileExists(SettingsFileName)) LoadObjectFromFile(*Settings, SettingsFileName);
}

void TSettings::Save() { SaveObjectToFile(*Settings, SettingsFileName, true); }

void InitializeSettings() {
  SettingsFileName = GetLocalAppDataFolder() + u"Cantivo\\Remote Sender\\";
  ForceDirectories(SettingsFileName);
  SettingsFileName += u"RemoteSender.cfg";
  Settings = std::make_unique<TSettings>();
  try {
    Settings->Load();
  } catch (...) {
    // Whatever the load raised: the settings keep what was applied before the failure.
  }
}

void FinalizeSettings() {
  struct TRelease {
    ~TRelease() {
      Settings.reset();
      SettingsFileName.clear();
    }
  } Release;
  Settings->Save();
}
