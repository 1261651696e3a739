// echopoint: writes every text that arrives from the LAN into the local Cantivo's mailslot.
#include <windows.h>

#include "platform/Application.h"
#include "platform/TrailFile.h"
#include "receiver/MainUnit_Receiver.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  KeepTrailFile(u"echopoint");
  return RunProgram([] { Application->CreateForm<TMainForm>(); });
}
