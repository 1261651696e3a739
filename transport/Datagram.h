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

// The text a received datagram carries, or nothing when it is to be dropped.
std::optional<std::u16string> DecodeDatagram(const TBytes& Data);
