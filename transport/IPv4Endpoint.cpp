#include "transport/IPv4Endpoint.h"

std::string AddressText(std::uint32_t Address) {
  return std::to_string(Address >> 24) + "." + std::to_string((Address >> 16) & 0xFF) + "." +
         std::to_string((Address >> 8) & 0xFF) + "." + std::to_string(Address & 0xFF);
}

std::string EndpointText(const TIPv4Endpoint& Endpoint) {
  return AddressText(Endpoint.Address) + ":" + std::to_string(Endpoint.Port);
}
