#pragma once
// What both sides agree on, in one place: the all-hosts group of the local link, the port, and
// the header before each text. The setup's build and the end-to-end tests read the values from
// these lines.
#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr const char* CVGroup = "224.0.0.1";
constexpr unsigned short CVPort = 19151;
constexpr int CVTimeToLive = 1;  // datagrams never leave the local segment
constexpr std::string_view CVHeader = "\x02" "CVXML" "\x02";

// The header's parts: the start byte on either side of the word.
constexpr std::size_t CVHeaderSize = CVHeader.size();
constexpr std::uint8_t CVStartByte = CVHeader.front();
constexpr std::string_view CVHeaderWord = CVHeader.substr(1, CVHeaderSize - 2);
