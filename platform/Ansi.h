#pragma once
// Text in the machine's ANSI code page (CP_ACP), as mailslot messages carry it.
#include <string>

// A zero byte inside stays part of the text: the length is the byte count.
std::u16string AnsiToUnicode(const std::string& Bytes);

// No flags: characters the code page lacks become a best-fit or the default character.
std::string UnicodeToAnsi(const std::u16string& Text);
