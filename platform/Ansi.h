#pragma once
// Text in the machine's ANSI code page (CP_ACP), as mailslot messages carry it.
#include <string>

// A zero byte inside stays part of the text: the length is the byte count.
std::u16string AnsiToUnicode(const std::string& Bytes);

// The system's conversion without flags: characters the code page lacks become a best fit
// ("Ω" → "O") or the default character. One guard on top: a character that is not itself
// one of < > " ' & / and whose conversion yields one of them becomes "?", so that look-alikes
// (fullwidth "＜" and the like) never turn into markup.
std::string UnicodeToAnsi(const std::u16string& Text);
