#include "support/Utf8.h"

namespace {

bool IsHighSurrogate(char32_t C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLowSurrogate(char32_t C) { return C >= 0xDC00 && C <= 0xDFFF; }

// Each writes one code point at Out and returns the position after it.
char* AppendUtf8(char* Out, char32_t C) {
  if (C < 0x80) {
    *Out++ = static_cast<char>(C);
  } else if (C < 0x800) {
    *Out++ = static_cast<char>(0xC0 | (C >> 6));
    *Out++ = static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    *Out++ = static_cast<char>(0xE0 | (C >> 12));
    *Out++ = static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    *Out++ = static_cast<char>(0x80 | (C & 0x3F));
  } else {
    *Out++ = static_cast<char>(0xF0 | (C >> 18));
    *Out++ = static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    *Out++ = static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    *Out++ = static_cast<char>(0x80 | (C & 0x3F));
  }
  return Out;
}

char16_t* AppendUtf16(char16_t* Out, char32_t C) {
  if (C < 0x10000) {
    *Out++ = static_cast<char16_t>(C);
  } else {
    C -= 0x10000;
    *Out++ = static_cast<char16_t>(0xD800 + (C >> 10));
    *Out++ = static_cast<char16_t>(0xDC00 + (C & 0x3FF));
  }
  return Out;
}

// The lead byte of each sequence length: its fixed bits, and the smallest code point it may carry.
struct TLeadByte {
  std::uint8_t Mask, Pattern;
  std::size_t Length;
  char32_t Minimum;
};
constexpr TLeadByte LeadBytes[] = {
    {0x80, 0x00, 1, 0}, {0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};

bool LeadByte(std::uint8_t B, std::size_t& Length, char32_t& Value, char32_t& Minimum) {
  for (const TLeadByte& Lead : LeadBytes) {
    if ((B & Lead.Mask) != Lead.Pattern) continue;
    Length = Lead.Length;
    Value = B & static_cast<std::uint8_t>(~Lead.Mask);
    Minimum = Lead.Minimum;
    return true;
  }
  return false;
}

}  // namespace

// Both conversions write into a string sized for the longest result and cut it to what was
// written: texts of several kilobytes go through them once per message.
std::string Utf8Encode(std::u16string_view Text) {
  std::string Out(Text.size() * 3, '\0');  // a unit gives at most 3 bytes, a surrogate pair 4
  char* End = Out.data();
  for (std::size_t I = 0; I < Text.size(); ++I) {
    char32_t C = Text[I];
    if (C < 0x80) {
      *End++ = static_cast<char>(C);
      continue;
    }
    if (IsHighSurrogate(C) && I + 1 < Text.size() && IsLowSurrogate(Text[I + 1])) {
      C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
      ++I;
    } else if (IsHighSurrogate(C) || IsLowSurrogate(C)) {
      C = 0xFFFD;
    }
    End = AppendUtf8(End, C);
  }
  Out.resize(static_cast<std::size_t>(End - Out.data()));
  return Out;
}

std::optional<std::u16string> Utf8DecodeStrict(const std::uint8_t* Data, std::size_t Size) {
  std::u16string Out(Size, u'\0');  // never more units than bytes
  char16_t* End = Out.data();
  std::size_t I = 0;
  while (I < Size) {
    if (Data[I] < 0x80) {
      *End++ = Data[I++];
      continue;
    }
    std::size_t Length;
    char32_t C, Minimum;
    if (!LeadByte(Data[I], Length, C, Minimum) || I + Length > Size) return std::nullopt;
    for (std::size_t K = 1; K < Length; ++K) {
      if ((Data[I + K] & 0xC0) != 0x80) return std::nullopt;
      C = (C << 6) | (Data[I + K] & 0x3F);
    }
    if (C < Minimum || C > 0x10FFFF || IsHighSurrogate(C) || IsLowSurrogate(C)) return std::nullopt;
    End = AppendUtf16(End, C);
    I += Length;
  }
  Out.resize(static_cast<std::size_t>(End - Out.data()));
  return Out;
}

std::u16string Utf8DecodeReplacing(std::string_view Bytes) {
  const auto* Data = reinterpret_cast<const std::uint8_t*>(Bytes.data());
  if (auto Whole = Utf8DecodeStrict(Data, Bytes.size())) return *Whole;
  std::u16string Text;
  std::size_t I = 0;
  while (I < Bytes.size()) {
    const std::uint8_t Lead = Data[I];
    const std::size_t Length = Lead < 0x80 ? 1 : Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : 2;
    const auto Sequence = I + Length <= Bytes.size() ? Utf8DecodeStrict(Data + I, Length) : std::nullopt;
    if (Sequence) {
      Text += *Sequence;
      I += Length;
    } else {
      Text += u'\uFFFD';
      ++I;
    }
  }
  return Text;
}

std::u16string AsciiToUnicode(std::string_view Text) { return std::u16string(Text.begin(), Text.end()); }
