// Fuzz target: the receiver's check of a datagram. Any input must end in a text or a drop; a
// text must be exactly what the sender builds that datagram from. The input read as UTF-16
// must also survive the sender's encoding and the receiver's decoding, lone surrogates replaced,
// where its datagram fits the receiver's buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/Utf8.h"
#include "transport/Datagram.h"

namespace {

void CheckDecodedTextRebuildsTheDatagram(const std::uint8_t* Data, std::size_t Size) {
  const TBytes Datagram(Data, Data + Size);
  const std::optional<std::u16string> Text = DecodeDatagram(Datagram);
  if (Text && (Text->empty() || BuildDatagram(*Text) != Datagram)) std::abort();
}

bool IsHigh(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLow(char16_t C) { return C >= 0xDC00 && C <= 0xDFFF; }

// What the round trip through UTF-8 gives: paired surrogates unchanged, lone ones U+FFFD.
std::u16string WithLoneSurrogatesReplaced(std::u16string Text) {
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (IsHigh(Text[I]) && I + 1 < Text.size() && IsLow(Text[I + 1]))
      ++I;
    else if (IsHigh(Text[I]) || IsLow(Text[I]))
      Text[I] = 0xFFFD;
  }
  return Text;
}

void CheckTextSurvivesTheWayThrough(const std::uint8_t* Data, std::size_t Size) {
  std::u16string Text(Size / 2, u'\0');
  std::memcpy(Text.data(), Data, Text.size() * 2);
  const TBytes Datagram = BuildDatagram(Text);
  const std::optional<std::u16string> Decoded = DecodeDatagram(Datagram);
  const bool Dropped = Text.empty() || Datagram.size() > CVReceiveBufferSize;
  if (Dropped ? Decoded.has_value() : Decoded != WithLoneSurrogatesReplaced(Text)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  CheckDecodedTextRebuildsTheDatagram(Data, Size);
  CheckTextSurvivesTheWayThrough(Data, Size);
  return 0;
}
