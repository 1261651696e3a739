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

TDatagramCheck CheckDatagram(const TBytes& Data) {
  if (Data.empty()) return {TDatagramFault::Empty, {}};
  if (Data[0] != STX) return {TDatagramFault::NoStartByte, {}};
  TBytes Payload = Data;
  TBytes Header;
  SplitBytes(Payload, STX, Header);
  SplitBytes(Payload, STX, Header);
  // Bytes above 127 cannot spell the ASCII header word, so comparing bytes is the ASCII check.
  if (!IsHeaderWord(Header)) return {TDatagramFault::WrongHeaderWord, {}};
  if (Payload.empty()) return {TDatagramFault::EmptyText, {}};
  std::optional<std::u16string> Text = Utf8DecodeStrict(Payload.data(), Payload.size());
  if (!Text) return {TDatagramFault::InvalidUtf8, {}};
  return {TDatagramFault::None, std::move(*Text)};
}

std::string_view DatagramFaultText(TDatagramFault Fault) {
  switch (Fault) {
    case TDatagramFault::None:
      return "well-formed";
    case TDatagramFault::Empty:
      return "empty datagram";
    case TDatagramFault::NoStartByte:
      return "first byte is not 0x02";
    case TDatagramFault::WrongHeaderWord:
      return "header word is not CVXML";
    case TDatagramFault::EmptyText:
      return "no text after the header";
    case TDatagramFault::InvalidUtf8:
      return "text is not valid UTF-8";
  }
  return "unknown fault";
}

std::optional<std::u16string> DecodeDatagram(const TBytes& Data) {
  TDatagramCheck Check = CheckDatagram(Data);
  if (Check.Fault != TDatagramFault::None) return std::nullopt;
  return std::move(Check.Text);
}
