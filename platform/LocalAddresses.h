#pragma once
// The computer's own unicast addresses, adapter by adapter in the system's order.
#include <winsock2.h>
#include <iphlpapi.h>

#include <string>
#include <vector>

struct TLocalAddress {
  ADDRESS_FAMILY Family;  // AF_INET or AF_INET6
  in_addr IPv4;           // valid when Family is AF_INET
  std::string Text;       // the address in its usual notation
};

// Skips loopback and receive-only adapters, adapters that are not up, addresses that are
// not in the preferred state and IPv4 link-local addresses (169.254.0.0/16, which Windows
// gives to adapters without a network). No data or no address: an empty list. Raises EOSError.
// Where Query (GetAdaptersAddresses) answers ERROR_NOT_SUPPORTED, as systems without it do,
// the list comes from GetAdaptersInfo: IPv4 only, without the adapters' state.
using TAdaptersAddressesQuery = ULONG(WINAPI*)(ULONG Family, ULONG Flags, void* Reserved,
                                               IP_ADAPTER_ADDRESSES* Addresses, ULONG* Size);
std::vector<TLocalAddress> LocalAddresses(TAdaptersAddressesQuery Query = &GetAdaptersAddresses);
