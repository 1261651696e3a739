#pragma once
// An IPv4 address and a UDP port in host byte order, as the portable code handles them.
#include <cstdint>
#include <string>

struct TIPv4Endpoint {
  std::uint32_t Address = 0;  // 198.18.0.2 is 0xC6120002
  std::uint16_t Port = 0;

  bool operator==(const TIPv4Endpoint&) const = default;
};

// "198.18.0.2".
std::string AddressText(std::uint32_t Address);
// "198.18.0.2:5000".
std::string EndpointText(const TIPv4Endpoint& Endpoint);
