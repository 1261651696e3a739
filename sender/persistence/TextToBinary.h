#pragma once
// The object text form turned into the object binary form. The whole text is checked here,
// so a syntax error (EParserError, "... on line N") fails before anything reads the result.
#include "sender/persistence/TextDecoding.h"
#include "support/Stream.h"

// Reads Input from its current position; the root object's "end" ends the text, whatever
// follows it. Decoder decodes the quoted characters of a text without a UTF-8 mark.
void ObjectTextToBinary(TStream& Input, TStream& Output, TAnsiDecoder Decoder);
