// echocaster: forwards every message Cantivo writes into its mailslot to the LAN.
#include <windows.h>

#include "platform/Application.h"
#include "sender/MainUnit_Sender.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return RunProgram([] { Application->CreateForm<TMainForm>(); });
}
