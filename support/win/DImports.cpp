#include "support/win/DImports.h"

namespace DImports {

namespace {
LANGID WINAPI NoUILanguage() { return 0; }
}  // namespace

FARPROC FindFunction(const wchar_t* ModuleName, const char* FunctionName) {
  const HMODULE Module = GetModuleHandleW(ModuleName);
  return Module ? GetProcAddress(Module, FunctionName) : nullptr;
}

TUILanguageFunction BindUILanguageFunction(const wchar_t* ModuleName, const char* FunctionName) {
  return BindFunction<TUILanguageFunction>(ModuleName, FunctionName, &NoUILanguage);
}

LANGID GetUserDefaultUILanguage() {
  static const TUILanguageFunction Bound = BindUILanguageFunction(L"kernel32.dll", "GetUserDefaultUILanguage");
  return Bound();
}

}  // namespace DImports
