#include "transport/Datagram.h"

#include "support/SplitBytes.h"
#include "support/Utf8.h"

namespace {

struct TFaultRow {
  TDatagramFault Fault;
  TText Text;
};

// Every reason of a drop, in every language.
constexpr TFaultRow FaultRows[] = {
    {TDatagramFault::None, {"well-formed", "wohlgeformt"}},
    {TDatagramFault::TooLong,
     {"too long: over echopoint's limit of 8192 bytes", "zu lang: \303\274ber echopoints Grenze von 8192 Bytes"}},
    {TDatagramFault::Empty, {"not from echocaster: empty datagram", "nicht von echocaster: leeres Datagramm"}},
    {TDatagramFault::NoStartByte,
     {"not from echocaster: wrong start byte", "nicht von echocaster: falsches Startbyte"}},
    {TDatagramFault::WrongHeaderWord,
     {"not from echocaster: wrong header word", "nicht von echocaster: falsches Kopfwort"}},
    {TDatagramFault::EmptyText, {"no text: nothing after the header", "kein Text: nichts nach dem Kopf"}},
    {TDatagramFault::InvalidUtf8,
     {"garbled text: not valid UTF-8", "verst\303\274mmelter Text: kein g\303\274ltiges UTF-8"}},
};
static_assert(CVReceiveBufferSize == 8192, "the text of TooLong names the limit");

bool IsHeaderWord(const TBytes& Header) {
  return std::string_view(reinterpret_cast<const char*>(Header.data()), Header.size()) == CVHeaderWord;
}

}  // namespace

TBytes BuildDatagram(std::u16string_view Text) {
  const std::string Payload = Utf8Encode(Text);
  TBytes Data;
  Data.reserve(CVHeaderSize + Payload.size());
  Data.push_back(CVStartByte);
  Data.insert(Data.end(), CVHeaderWord.begin(), CVHeaderWord.end());
  Data.push_back(CVStartByte);
  Data.insert(Data.end(), Payload.begin(), Payload.end());
  return Data;
}

TDatagramCheck CheckDatagram(const TBytes& Data) {
  if (Data.size() > CVReceiveBufferSize) return {TDatagramFault::TooLong, {}};
  if (Data.empty()) return {TDatagramFault::Empty, {}};
  if (Data[0] != CVStartByte) return {TDatagramFault::NoStartByte, {}};
  TBytes Payload = Data;
  TBytes Header;
  SplitBytes(Payload, CVStartByte, Header);
  SplitBytes(Payload, CVStartByte, Header);
  // Bytes above 127 cannot spell the ASCII header word, so comparing bytes is the ASCII check.
  if (!IsHeaderWord(Header)) return {TDatagramFault::WrongHeaderWord, {}};
  if (Payload.empty()) return {TDatagramFault::EmptyText, {}};
  std::optional<std::u16string> Text = Utf8DecodeStrict(Payload.data(), Payload.size());
  if (!Text) return {TDatagramFault::InvalidUtf8, {}};
  return {TDatagramFault::None, std::move(*Text)};
}

std::string_view DatagramFaultText(TDatagramFault Fault, TLanguage Language) {
  for (const TFaultRow& Row : FaultRows)
    if (Row.Fault == Fault) return Row.Text.In(Language);
  return "unknown fault";
}

std::optional<std::u16string> DecodeDatagram(const TBytes& Data) {
  TDatagramCheck Check = CheckDatagram(Data);
  if (Check.Fault != TDatagramFault::None) return std::nullopt;
  return std::move(Check.Text);
}
