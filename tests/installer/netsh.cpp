// A recording stand-in for the system's netsh.exe, put into a test's Wine prefix: appends its
// arguments as one UTF-8 line to netsh-calls.txt beside itself and succeeds, or fails with exit
// code 1 while a file netsh-refuses.txt lies beside it.
#include <windows.h>

#include <cstdio>
#include <string>

#include "support/Utf8.h"

namespace {

// The command line after the program's own name, as the caller wrote it.
std::wstring Arguments() {
  const wchar_t* Line = GetCommandLineW();
  if (*Line == L'"') {
    Line = wcschr(Line + 1, L'"');
    Line = Line ? Line + 1 : L"";
  } else {
    while (*Line && *Line != L' ' && *Line != L'\t') ++Line;
  }
  while (*Line == L' ' || *Line == L'\t') ++Line;
  return Line;
}

std::wstring Beside(const wchar_t* Name) {
  wchar_t Path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, Path, MAX_PATH);
  std::wstring Folder(Path);
  return Folder.substr(0, Folder.find_last_of(L'\\') + 1) + Name;
}

}  // namespace

int wmain() {
  const std::wstring Line = Arguments();
  const std::string Text =
      Utf8Encode(std::u16string_view(reinterpret_cast<const char16_t*>(Line.data()), Line.size())) + "\n";
  FILE* Log = _wfopen(Beside(L"netsh-calls.txt").c_str(), L"ab");
  if (!Log) return 1;
  std::fwrite(Text.data(), 1, Text.size(), Log);
  const bool Refuses = GetFileAttributesW(Beside(L"netsh-refuses.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
  return std::fclose(Log) == 0 && !Refuses ? 0 : 1;
}
