#pragma once
// Windows functions bound at run time, not at load time: a Windows without them still starts.
// Only modules already loaded are asked (nothing is loaded for a lookup). Any thread may call.
#include <windows.h>

namespace DImports {

// The address of the function of that name in the loaded module, null when the module or the
// function is missing.
FARPROC FindFunction(const wchar_t* ModuleName, const char* FunctionName);

// The function as its own type F (a function pointer), or Fallback (null unless given) when missing.
template <typename F>
F BindFunction(const wchar_t* ModuleName, const char* FunctionName, F Fallback = nullptr) {
  const FARPROC Function = FindFunction(ModuleName, FunctionName);
  return Function ? reinterpret_cast<F>(reinterpret_cast<void*>(Function)) : Fallback;
}

using TUILanguageFunction = LANGID(WINAPI*)();

// BindFunction with a replacement that answers 0 when the module or the function is missing.
TUILanguageFunction BindUILanguageFunction(const wchar_t* ModuleName, const char* FunctionName);

// GetUserDefaultUILanguage of kernel32.dll, bound on the first call and kept for every later one.
LANGID GetUserDefaultUILanguage();

}  // namespace DImports
