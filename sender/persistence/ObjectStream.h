#pragma once
// An object's published properties written to and read from a stream, in the object text
// form or the object binary form, at the stream's current position.
#include "sender/persistence/Persistent.h"
#include "sender/persistence/TextDecoding.h"
#include "support/Stream.h"

// The binary form is recorded in memory first; with AsText it is turned into the text form.
// Either is written to Stream in one piece (EWriteError when not all of it is taken).
void WriteObjectToStream(const TPersistent& Instance, TStream& Stream, bool AsText);

// Returns true when the stream held the binary form (it starts with "TPF0"); fewer than four
// bytes fail with EReadError. The text form is checked whole (EParserError) before any
// property is applied; in the binary form the entries before a failure stay applied. Decoder
// decodes ANSI text: quoted characters of a text without a UTF-8 mark, and ANSI strings.
bool ReadObjectFromStream(TPersistent& Instance, TStream& Stream, TAnsiDecoder Decoder);
