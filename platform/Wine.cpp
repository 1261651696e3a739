#include "platform/Wine.h"

#include <windows.h>

bool IsRunningOnWine() {
  const HMODULE Ntdll = GetModuleHandleW(L"ntdll.dll");
  return Ntdll && GetProcAddress(Ntdll, "wine_get_version");
}
