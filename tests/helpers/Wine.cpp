/*
 * Wine's ntdll.dll exports wine_get_version and Windows' does not; it is looked up, never called.
 */
#include "tests/helpers/Wine.h"

#include "support/win/DImports.h"

bool IsRunningOnWine() {
  using TWineVersion = const char* (*)();
  return DImports::BindFunction<TWineVersion>(L"ntdll.dll", "wine_get_version") != nullptr;
}
