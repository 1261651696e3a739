#pragma once
// Text at the Win32 boundary, the one place for both directions: our texts (std::u16string) as
// the wchar_t strings Win32 takes and gives, and as bytes in the machine's ANSI code page
// (CP_ACP), as mailslot messages carry them. UTF-8 is portable: support/Utf8.h.
#include <string>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows code: wchar_t is UTF-16");

inline const wchar_t* Wide(const std::u16string& S) { return reinterpret_cast<const wchar_t*>(S.c_str()); }
inline std::u16string FromWide(const wchar_t* S) { return reinterpret_cast<const char16_t*>(S); }
inline std::u16string FromWide(const wchar_t* S, std::size_t Length) {
  return std::u16string(reinterpret_cast<const char16_t*>(S), Length);
}

// A zero byte inside stays part of the text: the length is the byte count.
std::u16string AnsiToUnicode(const std::string& Bytes);

// The system's conversion without flags: characters the code page lacks become a best fit
// ("Ω" → "O") or the default character. One guard on top: a character that is not itself
// one of < > " ' & / and whose conversion yields one of them becomes "?", so that look-alikes
// (fullwidth "＜" and the like) never turn into markup.
std::string UnicodeToAnsi(const std::u16string& Text);
