#pragma once
// Text held in the forms as bytes: ANSI bytes go through a decoder supplied by the caller
// (the portable code cannot ask the system for its code page); UTF-8 by support/Utf8.h.
#include <string>
#include <string_view>

// Turns bytes in the machine's ANSI code page into UTF-16. Never null where one is asked for.
using TAnsiDecoder = std::u16string (*)(const std::string& Bytes);

// ASCII letters compared without regard to case; other bytes must be equal.
bool SameTextAscii(std::string_view A, std::string_view B);
