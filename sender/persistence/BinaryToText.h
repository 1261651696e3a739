#pragma once
// The object binary form turned into the object text form: a header line "object Name: Class",
// one line "  Name = value" per entry, "end"; every line ends with CR LF. Strings are written
// as quoted runs of the code units 32 to 127 (apostrophe aside) and "#" codes for every other
// UTF-16 code unit, wrapped so that no line holds more than 64 code units of a value; so the
// text is 7-bit ASCII, unless a name holds other characters, and then it starts with the UTF-8
// byte-order mark.
#include <string>

#include "support/Stream.h"

// Reads one object from Input's current position. The ANSI strings (vaString, vaLString) it
// meets are taken byte by byte as code units: the writer and the text reader put only ASCII
// there.
std::string ObjectBinaryToText(TStream& Input);
