#include "support/win/DImports.h"

namespace DImports {

namespace {
LANGID WINAPI NoUILanguage() { return 0; }
}  // namespace

TUILanguageFunction BindUILanguageFunction(const wchar_t* ModuleName, const char* FunctionName) {
  const HMODULE Module = GetModuleHandleW(ModuleName);
  const FARPROC Function = Module ? GetProcAddress(Module, FunctionName) : nullptr;
  return Function ? reinterpret_cast<TUILanguageFunction>(reinterpret_cast<void*>(Function)) : &NoUILanguage;
}

LANGID GetUserDefaultUILanguage() {
  static const TUILanguageFunction Bound = BindUILanguageFunction(L"kernel32.dll", "GetUserDefaultUILanguage");
  return Bound();
}

}  // namespace DImports
