#pragma once
// Our texts are std::u16string; Win32 wants wchar_t, which is the same 16-bit unit on Windows.
#include <string>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows code: wchar_t is UTF-16");

inline const wchar_t* Wide(const std::u16string& S) { return reinterpret_cast<const wchar_t*>(S.c_str()); }
inline std::u16string FromWide(const wchar_t* S) { return reinterpret_cast<const char16_t*>(S); }
inline std::u16string FromWide(const wchar_t* S, std::size_t Length) {
  return std::u16string(reinterpret_cast<const char16_t*>(S), Length);
}
