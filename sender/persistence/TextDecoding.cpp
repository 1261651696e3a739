#include "sender/persistence/TextDecoding.h"

#include <cstdint>

#include "support/Utf8.h"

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

bool SameTextAscii(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t I = 0; I < A.size(); ++I) {
    char X = A[I], Y = B[I];
    if (X >= 'a' && X <= 'z') X = static_cast<char>(X - 'a' + 'A');
    if (Y >= 'a' && Y <= 'z') Y = static_cast<char>(Y - 'a' + 'A');
    if (X != Y) return false;
  }
  return true;
}
