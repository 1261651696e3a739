#pragma once
#include "support/Bytes.h"

// Head := the bytes before the first Delimiter; Data := the bytes after it.
// Without a Delimiter, Head takes everything and Data becomes empty.
void SplitBytes(TBytes& Data, std::uint8_t Delimiter, TBytes& Head);
