#include "transport/Datagram.h"

#include "support/SplitBytes.h"
#include "support/Utf8.h"

namespace {

constexpr std::uint8_t STX = 0x02;
constexpr std::string_view HeaderWord = "CVXML";

bool IsHeaderWord(const TBytes& Header) {
  return std::string_view(reinterpret_cast<const char*>(Header.data()), Header.size()) == HeaderWord;
}

}  // namespace

TBytes BuildDatagram(std::u16string_view Text) {
  const std::string Payload = Utf8Encode(Text);
  TBytes Data;
  Data.reserve(CVHeaderSize + Payload.size());
  Data.push_back(STX);
  Data.insert(Data.end(), HeaderWord.begin(), HeaderWord.end());
  Data.push_back(STX);
  Data.insert(Data.end(), Payload.begin(), Payload.end());
  return Data;
}

std::optional<std::u16string> DecodeDatagram(const TBytes& Data) {
  if (Data.empty() || Data[0] != STX) return std::nullopt;
  TBytes Payload = Data;
  TBytes Header;
  SplitBytes(Payload, STX, Header);
  SplitBytes(Payload, STX, Header);
  // Bytes above 127 cannot spell the ASCII header word, so comparing bytes is the ASCII check.
  if (!IsHeaderWord(Header) || Payload.empty()) return std::nullopt;
  return Utf8DecodeStrict(Payload.data(), Payload.size());
}
