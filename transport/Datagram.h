#pragma once
// The datagram that carries one text: the header (transport/MulticastEndpoint.h), then the text
// in UTF-8.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "support/Bytes.h"
#include "support/UILanguage.h"
#include "transport/MulticastEndpoint.h"

constexpr std::size_t CVMaxSendSize = 65507;  // one IPv4 UDP datagram
constexpr std::size_t CVReceiveBufferSize = 8192;

TBytes BuildDatagram(std::u16string_view Text);

// Why a received datagram is dropped, in the order the check tests it. TooLong: more than
// CVReceiveBufferSize bytes, which the receiver's buffer does not hold (its socket drops them).
enum class TDatagramFault { None, TooLong, Empty, NoStartByte, WrongHeaderWord, EmptyText, InvalidUtf8 };

struct TDatagramCheck {
  TDatagramFault Fault;
  std::u16string Text;  // the text carried, when Fault is None
};

TDatagramCheck CheckDatagram(const TBytes& Data);
// The fault in plain words, UTF-8, such as "not from echocaster: wrong start byte".
std::string_view DatagramFaultText(TDatagramFault Fault, TLanguage Language = TLanguage::English);

// The text a received datagram carries, or nothing when it is to be dropped.
std::optional<std::u16string> DecodeDatagram(const TBytes& Data);
