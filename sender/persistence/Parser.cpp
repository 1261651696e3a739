#include "sender/persistence/Parser.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "support/Exception.h"
#include "support/Utf8.h"

namespace {
const char16_t* const InvalidString = u"Invalid string constant";

bool IsDigit(int C) { return C >= '0' && C <= '9'; }
bool IsLetter(int C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }

int HexValue(int C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

bool IsFloatTypeLetter(int C) { return C != -1 && C != 0 && std::strchr("cCdDfFsS", C) != nullptr; }
bool IsFloatChar(int C) { return IsDigit(C) || C == '.' || C == 'e' || C == 'E' || C == '+' || C == '-'; }
}  // namespace

TParser::TParser(TStream& Stream, TAnsiDecoder Decoder) : FStream(Stream), FDecoder(Decoder) {
  Fill();
  if (FFill >= 2 && ((FBuffer[0] == 0xFF && FBuffer[1] == 0xFE) || (FBuffer[0] == 0xFE && FBuffer[1] == 0xFF)))
    Error(u"ANSI or UTF8 encoding expected");
  SetUsableEnd();
  if (FEnd >= 3 && FBuffer[0] == 0xEF && FBuffer[1] == 0xBB && FBuffer[2] == 0xBF) {
    FUtf8 = true;
    FPos = 3;
  }
  NextToken();
}

void TParser::Fill() {
  std::memmove(FBuffer.data(), FBuffer.data() + FPos, FFill - FPos);
  FFill -= FPos;
  FPos = 0;
  FEnd = 0;
  while (FFill < WindowSize && !FStreamEnded) {
    const std::int32_t Count = FStream.Read(FBuffer.data() + FFill, static_cast<std::int32_t>(WindowSize - FFill));
    if (Count <= 0)
      FStreamEnded = true;
    else
      FFill += static_cast<std::size_t>(Count);
  }
}

bool TParser::SetUsableEnd() {
  if (FFill < WindowSize) {
    FEnd = FFill;
  } else {
    // A full window may end inside a line: use it up to its last line feed.
    std::size_t LastLineFeed = FFill;
    while (LastLineFeed > 0 && FBuffer[LastLineFeed - 1] != '\n') --LastLineFeed;
    if (LastLineFeed == 0) Error(u"Line too long");
    FEnd = LastLineFeed;
  }
  return FPos < FEnd;
}

void TParser::SkipBlanks() {
  for (;;) {
    const int C = Current();
    if (C < 0) {
      Fill();
      if (!SetUsableEnd()) return;
      continue;
    }
    if (C < 1 || C > 32) return;
    if (C == '\n') ++FSourceLine;
    ++FPos;
  }
}

bool TParser::IsIdentStart(int C) const { return IsLetter(C) || (FUtf8 && C >= 0x80); }
bool TParser::IsIdentChar(int C) const { return IsIdentStart(C) || IsDigit(C); }

int TParser::NextToken() {
  SkipBlanks();
  FTokenString.clear();
  FTokenWideString.clear();
  FFloatType = 0;
  const int C = Current();
  if (C < 0) return FToken = toEOF;
  const std::size_t Start = FPos;
  if (IsIdentStart(C)) {
    ++FPos;
    while (IsIdentChar(Current())) ++FPos;
    FToken = toSymbol;
  } else if (C == '\'' || C == '#') {
    ScanString();
    return FToken = toString;
  } else if (C == '$') {
    ++FPos;
    while (HexValue(Current()) >= 0) ++FPos;
    FToken = toInteger;
  } else if (C == '-' || IsDigit(C)) {
    ++FPos;
    while (IsDigit(Current())) ++FPos;
    FToken = toInteger;
    while (IsFloatChar(Current())) {
      ++FPos;
      FToken = toFloat;
    }
    FTokenString.assign(FBuffer.begin() + Start, FBuffer.begin() + FPos);
    if (IsFloatTypeLetter(Current())) {
      FFloatType = static_cast<char>(Current());
      ++FPos;
      FToken = toFloat;
    }
    return FToken;
  } else {
    ++FPos;
    FToken = C;
  }
  FTokenString.assign(FBuffer.begin() + Start, FBuffer.begin() + FPos);
  return FToken;
}

void TParser::ScanString() {
  for (;;) {
    if (Current() == '#') {
      ++FPos;
      if (!IsDigit(Current())) Error(InvalidString);
      unsigned Code = 0;
      while (IsDigit(Current())) {
        Code = Code * 10 + static_cast<unsigned>(Current() - '0');
        if (Code > 0xFFFF) Error(InvalidString);
        ++FPos;
      }
      FTokenWideString += static_cast<char16_t>(Code);
    } else if (Current() == '\'') {
      ++FPos;
      std::string Run;
      for (;;) {
        const int C = Current();
        if (C < 0 || C == '\r' || C == '\n') Error(InvalidString);
        ++FPos;
        if (C == '\'') {
          if (Current() != '\'') break;
          ++FPos;  // two apostrophes stand for one
        }
        Run += static_cast<char>(C);
      }
      FTokenWideString += FUtf8 ? Utf8DecodeReplacing(Run) : FDecoder(Run);
    } else {
      return;
    }
  }
}

std::int64_t TParser::TokenInt() const {
  const std::string& S = FTokenString;
  const auto NotValid = [&] { Error(u"'" + AsciiToUnicode(S) + u"' is not a valid integer value"); };
  if (!S.empty() && S[0] == '$') {
    if (S.size() < 2 || S.size() > 17) NotValid();
    std::uint64_t Value = 0;
    for (std::size_t I = 1; I < S.size(); ++I) Value = Value * 16 + static_cast<std::uint64_t>(HexValue(S[I]));
    return static_cast<std::int64_t>(Value);
  }
  std::int64_t Value = 0;
  const auto [End, Failure] = std::from_chars(S.data(), S.data() + S.size(), Value);
  if (Failure != std::errc() || End != S.data() + S.size()) NotValid();
  return Value;
}

// The token as a floating-point number of type T; anything else is a syntax error.
template <typename T>
T TParser::TokenFloating() const {
  const std::string& S = FTokenString;
  T Value = 0;
  const auto [End, Failure] = std::from_chars(S.data(), S.data() + S.size(), Value);
  if (Failure != std::errc() || End != S.data() + S.size())
    Error(u"'" + AsciiToUnicode(S) + u"' is not a valid floating point value");
  return Value;
}

double TParser::TokenFloat() const { return TokenFloating<double>(); }

float TParser::TokenSingle() const { return TokenFloating<float>(); }

std::int64_t TParser::TokenCurrency() const {
  const double Value = std::nearbyint(TokenFloat());
  if (!(Value >= -9.2233720368547758e18 && Value < 9.2233720368547758e18))
    Error(u"'" + AsciiToUnicode(FTokenString) + u"' is not a valid floating point value");
  return static_cast<std::int64_t>(Value);
}

bool TParser::TokenSymbolIs(std::string_view Symbol) const {
  return FToken == toSymbol && SameTextAscii(FTokenString, Symbol);
}

void TParser::TokenComponentIdent() {
  CheckToken(toSymbol);
  while (Current() == '.' && FPos + 1 < FEnd && IsIdentStart(FBuffer[FPos + 1])) {
    const std::size_t Start = FPos;
    FPos += 2;
    while (IsIdentChar(Current())) ++FPos;
    FTokenString.append(FBuffer.begin() + Start, FBuffer.begin() + FPos);
  }
}

void TParser::CheckToken(int Expected) const {
  if (FToken == Expected) return;
  switch (Expected) {
    case toSymbol: Error(u"Identifier expected");
    case toString: Error(u"String expected");
    case toInteger:
    case toFloat: Error(u"Number expected");
    default: {
      std::u16string Message = u"' expected";
      Message.insert(Message.begin(), {u'\'', static_cast<char16_t>(Expected)});
      Error(Message);
    }
  }
}

void TParser::CheckTokenSymbol(std::string_view Symbol) const {
  if (!TokenSymbolIs(Symbol)) Error(AsciiToUnicode(Symbol) + u" expected");
}

TBytes TParser::HexToBinary() {
  TBytes Data;
  SkipBlanks();
  while (Current() != '}') {
    const int High = HexValue(Current());
    const int Low = FPos + 1 < FEnd ? HexValue(FBuffer[FPos + 1]) : -1;
    if (High < 0 || Low < 0) Error(u"Invalid binary value");
    Data.push_back(static_cast<std::uint8_t>(High * 16 + Low));
    FPos += 2;
    SkipBlanks();
  }
  NextToken();
  return Data;
}

void TParser::Error(std::u16string_view Message) const {
  throw EParserError(std::u16string(Message) + u" on line " + AsciiToUnicode(std::to_string(FSourceLine)));
}
