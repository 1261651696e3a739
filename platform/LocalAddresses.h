#pragma once
// The computer's own unicast addresses, adapter by adapter in the system's order, and the
// adapters behind them, each entry saying why the list leaves it out.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <string>
#include <vector>

struct TLocalAddress {
  ADDRESS_FAMILY Family;       // AF_INET or AF_INET6
  in_addr IPv4;                // valid when Family is AF_INET
  std::string Text;            // the address in its usual notation
  unsigned char PrefixLength;  // of its subnet on the link, 24 for 255.255.255.0
};

struct TAdapterAddress {
  TLocalAddress Address;
  const char* Skipped;  // why the list leaves the address out; null when it is listed
};

struct TAdapter {
  std::u16string Name;  // the name users see, or the system's adapter name without FriendlyNames
  unsigned long Index;  // interface index
  unsigned long Type;   // IF_TYPE_*
  int OperStatus;       // IF_OPER_STATUS, 0 where the system does not tell
  bool Hardware;        // the system counts it as hardware (not a virtual or tunnel adapter)
  const char* Skipped;  // why the list leaves out all of the adapter's addresses; null when not
  std::vector<TAdapterAddress> Addresses;
};

using TAdaptersAddressesQuery = ULONG(WINAPI*)(ULONG Family, ULONG Flags, void* Reserved,
                                               IP_ADAPTER_ADDRESSES* Addresses, ULONG* Size);

// Every adapter the system reports, with all its unicast addresses. FriendlyNames: also fetch
// the names users see. Where Query (GetAdaptersAddresses) answers ERROR_NOT_SUPPORTED, as
// systems without it do, the adapters come from GetAdaptersInfo: IPv4 only, without their
// state, each counted as hardware. No data or no address: an empty list. Raises EOSError.
std::vector<TAdapter> Adapters(bool FriendlyNames, TAdaptersAddressesQuery Query = &GetAdaptersAddresses);

// The addresses of Adapters that are not skipped, in their order.
std::vector<TLocalAddress> ListedAddresses(const std::vector<TAdapter>& Adapters);

// The addresses of Adapters(false, Query) that are listed: skips loopback and receive-only
// adapters, adapters that are not up and addresses that are not in the preferred state.
// IPv4 link-local addresses (169.254.0.0/16) count: PCs joined by a plain switch without a
// DHCP server have no others.
std::vector<TLocalAddress> LocalAddresses(TAdaptersAddressesQuery Query = &GetAdaptersAddresses);
