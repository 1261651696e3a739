// echocaster: forwards every message Cantivo writes into its mailslot to the LAN.
#include <windows.h>

#include "platform/Application.h"
#include "sender/CVRConfig.h"
#include "sender/MainUnit_Sender.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  InitializeSettings();
  return RunProgram([] { Application->CreateForm<TMainForm>(); }, FinalizeSettings);
}
