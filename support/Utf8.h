#pragma once
// UTF-16 <-> UTF-8 conversion, independent of the operating system: the one place for UTF-8
// (the ANSI code page and Win32's wchar_t: support/win/CodePage.h).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Lone surrogates become U+FFFD, as the system's own conversion does.
std::string Utf8Encode(std::u16string_view Text);

// Strict: any invalid, overlong or surrogate sequence gives no text.
std::optional<std::u16string> Utf8DecodeStrict(const std::uint8_t* Data, std::size_t Size);

// UTF-8 as the system decodes it without flags: each byte of an invalid sequence becomes U+FFFD.
std::u16string Utf8DecodeReplacing(std::string_view Bytes);

// ASCII-only text as UTF-16 (for fixed messages and names).
std::u16string AsciiToUnicode(std::string_view Text);
