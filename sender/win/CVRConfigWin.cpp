// The Windows half of CVRConfig: the settings file, and the program's start and end steps.
#include "sender/CVRConfig.h"

#include <windows.h>

#include <exception>

#include "platform/DebugTrail.h"
#include "platform/Files.h"
#include "platform/SystemError.h"
#include "sender/persistence/win/ObjectFile.h"
#include "sender/persistence/win/ReplaceFile.h"
#include "support/Utf8.h"
#include "support/win/DUtilWin.h"

std::unique_ptr<TSettings> Settings;
std::u16string SettingsFileName;

// A save cut short inside the replacement can leave no settings file, and the whole new one
// under the temporary name (it is complete and flushed before the replacement begins). Once it
// has loaded, it becomes the settings file at once: the next save writes the temporary file anew.
void TSettings::Load() {
  const std::u16string Saved = SaveTemporaryFileName(SettingsFileName);
  if (FileExists(SettingsFileName)) {
    LoadObjectFromFile(*Settings, SettingsFileName);
  } else if (FileExists(Saved)) {
    LoadObjectFromFile(*Settings, Saved);
    ReplaceFileSafely(SettingsFileName, Saved);
  }
}

// A replacement that fails (a folder in the file's place, the file held open) leaves the new
// settings in the temporary file, which the next save writes anew; only the trail tells.
void TSettings::Save() {
  if (SaveObjectToFile(*Settings, SettingsFileName, true)) return;
  const DWORD Error = GetLastError();
  DebugTrail(u"TSettings.Save: " + SettingsFileName + u" could not be replaced: " + SysErrorMessage(Error) +
             u"; the settings stay in " + SaveTemporaryFileName(SettingsFileName));
}

void InitializeSettings() {
  SettingsFileName = GetLocalAppDataFolder() + u"Cantivo\\Remote Sender\\";
  ForceDirectories(SettingsFileName);
  SettingsFileName += u"RemoteSender.cfg";
  Settings = std::make_unique<TSettings>();
  try {
    Settings->Load();
  } catch (const std::exception& E) {
    // Whatever the load raised: the settings keep what was applied before the failure.
    DebugTrail(u"InitializeSettings: " + Utf8DecodeReplacing(E.what()));
  } catch (...) {
    DebugTrail(u"InitializeSettings: the settings could not be read");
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
