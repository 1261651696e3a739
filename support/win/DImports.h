#pragma once
// Windows functions bound at run time, not at load time: a Windows without them still starts.
#include <windows.h>

namespace DImports {

using TUILanguageFunction = LANGID(WINAPI*)();

// The function of that name in the already loaded module (nothing is loaded for it), or a
// replacement that answers 0 when the module or the function is missing.
TUILanguageFunction BindUILanguageFunction(const wchar_t* ModuleName, const char* FunctionName);

// GetUserDefaultUILanguage of kernel32.dll, bound on the first call and kept for every later one.
LANGID GetUserDefaultUILanguage();

}  // namespace DImports
