#include "platform/LocalAddresses.h"


#include <algorithm>
#include <cstring>

#include "platform/SystemError.h"
#include "support/Utf8.h"
#include "support/win/CodePage.h"

namespace {

// Calls Fill(Buffer, &Size) with a buffer grown for as long as Fill reports it too small.
template <typename F>
ULONG CallWithGrowingBuffer(std::vector<unsigned char>& Buffer, ULONG Size, F&& Fill) {
  ULONG Result;
  do {
    Buffer.resize(Size);
    Result = Fill(Buffer.data(), &Size);
  } while (Result == ERROR_BUFFER_OVERFLOW || Result == ERROR_MORE_DATA);
  return Result;
}

bool IsEmptyResult(ULONG Result) { return Result == ERROR_NO_DATA || Result == ERROR_ADDRESS_NOT_ASSOCIATED; }

std::string AddressText(const sockaddr* Address, socklen_t Length) {
  char Text[INET6_ADDRSTRLEN] = {};
  if (getnameinfo(Address, Length, Text, sizeof(Text), nullptr, 0, NI_NUMERICHOST) != 0) return {};
  return Text;
}

TAdapterAddress FromUnicast(const IP_ADAPTER_UNICAST_ADDRESS& Unicast) {
  const sockaddr* Address = Unicast.Address.lpSockaddr;
  TAdapterAddress Entry = {
      {Address->sa_family, {}, AddressText(Address, Unicast.Address.iSockaddrLength), Unicast.OnLinkPrefixLength},
      nullptr};
  if (Entry.Address.Family == AF_INET) Entry.Address.IPv4 = reinterpret_cast<const sockaddr_in*>(Address)->sin_addr;
  if (Unicast.DadState != IpDadStatePreferred)
    Entry.Skipped = "not in the preferred state";
  else if (Entry.Address.Family != AF_INET && Entry.Address.Family != AF_INET6)
    Entry.Skipped = "neither IPv4 nor IPv6";
  return Entry;
}

const char* AdapterSkipped(const IP_ADAPTER_ADDRESSES& Adapter) {
  if (Adapter.IfType == IF_TYPE_SOFTWARE_LOOPBACK) return "loopback adapter";
  if (Adapter.Flags & IP_ADAPTER_RECEIVE_ONLY) return "receive-only adapter";
  if (Adapter.OperStatus != IfOperStatusUp) return "adapter is not up";
  return nullptr;
}

// Where the system cannot tell, an adapter counts as hardware, as every adapter did before.
bool IsHardware(const IP_ADAPTER_ADDRESSES& Adapter) {
  MIB_IF_ROW2 Row = {};
  Row.InterfaceLuid = Adapter.Luid;
  if (GetIfEntry2(&Row) != NO_ERROR) return true;
  return Row.InterfaceAndOperStatusFlags.HardwareInterface;
}

TAdapter FromAdapterAddresses(const IP_ADAPTER_ADDRESSES& Adapter, bool FriendlyNames) {
  TAdapter Entry = {FriendlyNames ? FromWide(Adapter.FriendlyName) : AsciiToUnicode(Adapter.AdapterName),
                    Adapter.IfIndex,
                    Adapter.IfType,
                    Adapter.OperStatus,
                    Adapter.IfType != IF_TYPE_SOFTWARE_LOOPBACK && IsHardware(Adapter),
                    AdapterSkipped(Adapter),
                    {}};
  for (auto* Unicast = Adapter.FirstUnicastAddress; Unicast; Unicast = Unicast->Next)
    Entry.Addresses.push_back(FromUnicast(*Unicast));
  return Entry;
}

// ERROR_NOT_SUPPORTED when the system lacks the call; the list is filled otherwise.
ULONG FromAdaptersAddresses(TAdaptersAddressesQuery Query, bool FriendlyNames, std::vector<TAdapter>& List) {
  const ULONG Flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER |
                      (FriendlyNames ? 0 : GAA_FLAG_SKIP_FRIENDLY_NAME);
  std::vector<unsigned char> Buffer;
  const ULONG Result = CallWithGrowingBuffer(Buffer, 15360, [Query, Flags](unsigned char* Data, ULONG* Size) {
    return Query(AF_UNSPEC, Flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(Data), Size);
  });
  if (Result != ERROR_SUCCESS) return Result;
  for (auto* Adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(Buffer.data()); Adapter; Adapter = Adapter->Next)
    List.push_back(FromAdapterAddresses(*Adapter, FriendlyNames));
  return ERROR_SUCCESS;
}

// The addresses of unidirectional (receive-only) adapters, which GetAdaptersInfo does not flag.
std::vector<IPAddr> UnidirectionalAddresses() {
  std::vector<unsigned char> Buffer;
  const ULONG Result =
      CallWithGrowingBuffer(Buffer, sizeof(IP_UNIDIRECTIONAL_ADAPTER_ADDRESS), [](unsigned char* Data, ULONG* Size) {
        return GetUniDirectionalAdapterInfo(reinterpret_cast<IP_UNIDIRECTIONAL_ADAPTER_ADDRESS*>(Data), Size);
      });
  if (Result != ERROR_SUCCESS) return {};
  const auto* Info = reinterpret_cast<const IP_UNIDIRECTIONAL_ADAPTER_ADDRESS*>(Buffer.data());
  return std::vector<IPAddr>(Info->Address, Info->Address + Info->NumAdapters);
}

// The number of leading ones of a mask such as "255.255.255.0"; 32 for one that cannot be read.
unsigned char PrefixLengthOf(const char* Mask) {
  in_addr Value = {};
  if (inet_pton(AF_INET, Mask, &Value) != 1) return 32;
  unsigned char Length = 0;
  for (std::uint32_t Bits = ntohl(Value.s_addr); Bits & 0x80000000u; Bits <<= 1) ++Length;
  return Length;
}

TAdapterAddress FromAddressString(const IP_ADDR_STRING& Entry, const std::vector<IPAddr>& Unidirectional) {
  TAdapterAddress Result = {{AF_INET, {}, Entry.IpAddress.String, PrefixLengthOf(Entry.IpMask.String)}, nullptr};
  if (std::strcmp(Entry.IpAddress.String, "0.0.0.0") == 0 ||
      inet_pton(AF_INET, Entry.IpAddress.String, &Result.Address.IPv4) != 1)
    Result.Skipped = "no address";
  else if (std::find(Unidirectional.begin(), Unidirectional.end(), Result.Address.IPv4.s_addr) != Unidirectional.end())
    Result.Skipped = "receive-only adapter";
  return Result;
}

TAdapter FromAdapterInfo(const IP_ADAPTER_INFO& Adapter, const std::vector<IPAddr>& Unidirectional) {
  TAdapter Entry = {AnsiToUnicode(Adapter.Description), Adapter.Index, Adapter.Type, 0, true, nullptr, {}};
  for (const IP_ADDR_STRING* Address = &Adapter.IpAddressList; Address; Address = Address->Next)
    Entry.Addresses.push_back(FromAddressString(*Address, Unidirectional));
  return Entry;
}

ULONG FromAdaptersInfo(std::vector<TAdapter>& List) {
  std::vector<unsigned char> Buffer;
  const ULONG Result = CallWithGrowingBuffer(Buffer, sizeof(IP_ADAPTER_INFO), [](unsigned char* Data, ULONG* Size) {
    return GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(Data), Size);
  });
  if (Result != ERROR_SUCCESS) return Result;
  const std::vector<IPAddr> Unidirectional = UnidirectionalAddresses();
  for (auto* Adapter = reinterpret_cast<IP_ADAPTER_INFO*>(Buffer.data()); Adapter; Adapter = Adapter->Next)
    List.push_back(FromAdapterInfo(*Adapter, Unidirectional));
  return ERROR_SUCCESS;
}

}  // namespace

std::vector<TAdapter> Adapters(bool FriendlyNames, TAdaptersAddressesQuery Query) {
  std::vector<TAdapter> List;
  ULONG Result = FromAdaptersAddresses(Query, FriendlyNames, List);
  if (Result == ERROR_NOT_SUPPORTED) Result = FromAdaptersInfo(List);
  if (Result != ERROR_SUCCESS && !IsEmptyResult(Result)) RaiseOSError(Result);
  return List;
}

std::vector<TLocalAddress> ListedAddresses(const std::vector<TAdapter>& Adapters) {
  std::vector<TLocalAddress> List;
  for (const TAdapter& Adapter : Adapters) {
    if (Adapter.Skipped) continue;
    for (const TAdapterAddress& Address : Adapter.Addresses)
      if (!Address.Skipped) List.push_back(Address.Address);
  }
  return List;
}

std::vector<TLocalAddress> LocalAddresses(TAdaptersAddressesQuery Query) {
  return ListedAddresses(Adapters(false, Query));
}
