#pragma once
// The tokenizer of the object text form. It reads its stream through a window of 4096 bytes
// that always ends after a line feed (or at the end of the stream): a line that does not fit
// ends the read with "Line too long". A text that starts with the UTF-8 byte-order mark is
// read as UTF-8, one that starts with a UTF-16 mark is refused, any other in the ANSI code
// page. Bytes 1 to 32 separate tokens; lines are counted at line feeds. Every error is an
// EParserError whose message ends in " on line N".
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sender/persistence/TextDecoding.h"
#include "support/Bytes.h"
#include "support/Stream.h"

class TParser {
public:
  // Token kinds; a single character is its own byte value (0 to 255).
  enum : int { toEOF = 256, toSymbol, toString, toInteger, toFloat };

  // Reads the encoding mark and the first token.
  TParser(TStream& Stream, TAnsiDecoder Decoder);
  TParser(const TParser&) = delete;
  TParser& operator=(const TParser&) = delete;

  int Token() const { return FToken; }
  int NextToken();

  // A symbol's bytes, or a number as written without its type letter.
  const std::string& TokenString() const { return FTokenString; }
  // A string's value: its quoted runs decoded in the text's encoding, its "#" codes as given.
  const std::u16string& TokenWideString() const { return FTokenWideString; }
  // The type letter of a float (c, d, f or s in either case), or 0.
  char FloatType() const { return FFloatType; }
  std::int64_t TokenInt() const;
  double TokenFloat() const;
  float TokenSingle() const;
  std::int64_t TokenCurrency() const;  // the number as written, rounded to a whole
  bool TokenSymbolIs(std::string_view Symbol) const;
  // Extends the current symbol by the ".name" parts that follow it directly.
  void TokenComponentIdent();

  void CheckToken(int Expected) const;
  void CheckTokenSymbol(std::string_view Symbol) const;
  // After the token '{': hexadecimal pairs, blanks allowed between pairs, up to '}', which
  // becomes the current token.
  TBytes HexToBinary();
  [[noreturn]] void Error(std::u16string_view Message) const;

private:
  template <typename T>
  T TokenFloating() const;
  static constexpr std::size_t WindowSize = 4096;

  int Current() const { return FPos < FEnd ? FBuffer[FPos] : -1; }
  void Fill();              // moves the unused bytes to the front and reads up to a full window
  bool SetUsableEnd();      // false when nothing is left
  void SkipBlanks();
  void ScanString();
  bool IsIdentStart(int C) const;
  bool IsIdentChar(int C) const;

  TStream& FStream;
  TAnsiDecoder FDecoder;
  bool FUtf8 = false;
  std::array<std::uint8_t, WindowSize> FBuffer{};
  std::size_t FPos = 0;   // next byte to scan
  std::size_t FEnd = 0;   // end of the usable part of the window
  std::size_t FFill = 0;  // bytes held in the window
  bool FStreamEnded = false;
  int FSourceLine = 1;
  int FToken = toEOF;
  std::string FTokenString;
  std::u16string FTokenWideString;
  char FFloatType = 0;
};
