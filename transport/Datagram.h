#pragma once
// The datagram that carries one text: 0x02 "CVXML" 0x02, then the text in UTF-8.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "support/Bytes.h"

constexpr std::size_t CVHeaderSize = 7;
constexpr std::size_t CVMaxSendSize = 65507;  // one IPv4 UDP datagram
constexpr std::size_t CVReceiveBufferSize = 8192;

TBytes BuildDatagram(std::u16string_view Text);

// Why a received datagram is dropped, in the order the check tests it.
enum class TDatagramFault { None, Empty, NoStartByte, WrongHeaderWord, EmptyText, InvalidUtf8 };

struct TDatagramCheck {
  TDatagramFault Fault;
  std::u16string Text;  // the text carried, when Fault is None
};

TDatagramCheck CheckDatagram(const TBytes& Data);
// A short description of the fault, such as "header word is not CVXML".
std::string_view DatagramFaultText(TDatagramFault Fault);

// The text a received datagram carries, or nothing when it is to be dropped.
std::optional<std::u16string> DecodeDatagram(const TBytes& Data);
