// echocaster: forwards every message Cantivo writes into its mailslot to the LAN.
#include <windows.h>

#include "platform/Application.h"
#include "platform/TrailFile.h"
#include "sender/CVRConfig.h"
#include "sender/MainUnit_Sender.h"
#include "sender/dl_Settings.h"

namespace {
TdlSettings* dlSettings = nullptr;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  KeepTrailFile(u"echocaster");
  InitializeSettings();
  return RunProgram(
      [] {
        auto& Main = Application->CreateForm<TMainForm>([] { dlSettings->ShowModal(); });
        dlSettings = &Application->CreateForm<TdlSettings>(Main.Dispatcher());
      },
      FinalizeSettings);
}
