#include "platform/LocalAddresses.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>

#include "platform/SystemError.h"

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

bool IsLinkLocal(in_addr Address) { return (ntohl(Address.s_addr) & 0xFFFF0000u) == 0xA9FE0000u; }

bool IsEmptyResult(ULONG Result) { return Result == ERROR_NO_DATA || Result == ERROR_ADDRESS_NOT_ASSOCIATED; }

std::string AddressText(const sockaddr* Address, socklen_t Length) {
  char Text[INET6_ADDRSTRLEN] = {};
  if (getnameinfo(Address, Length, Text, sizeof(Text), nullptr, 0, NI_NUMERICHOST) != 0) return {};
  return Text;
}

void AddUnicast(const IP_ADAPTER_UNICAST_ADDRESS& Unicast, std::vector<TLocalAddress>& List) {
  if (Unicast.DadState != IpDadStatePreferred) return;
  const sockaddr* Address = Unicast.Address.lpSockaddr;
  TLocalAddress Entry = {Address->sa_family, {}, AddressText(Address, Unicast.Address.iSockaddrLength)};
  if (Entry.Family == AF_INET) {
    Entry.IPv4 = reinterpret_cast<const sockaddr_in*>(Address)->sin_addr;
    if (IsLinkLocal(Entry.IPv4)) return;
  } else if (Entry.Family != AF_INET6) {
    return;
  }
  List.push_back(std::move(Entry));
}

bool IsListedAdapter(const IP_ADAPTER_ADDRESSES& Adapter) {
  return Adapter.IfType != IF_TYPE_SOFTWARE_LOOPBACK && !(Adapter.Flags & IP_ADAPTER_RECEIVE_ONLY) &&
         Adapter.OperStatus == IfOperStatusUp;
}

// ERROR_NOT_SUPPORTED when the system lacks the call; the list is filled otherwise.
ULONG FromAdaptersAddresses(TAdaptersAddressesQuery Query, std::vector<TLocalAddress>& List) {
  constexpr ULONG Flags =
      GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_SKIP_FRIENDLY_NAME;
  std::vector<unsigned char> Buffer;
  const ULONG Result = CallWithGrowingBuffer(Buffer, 15360, [Query](unsigned char* Data, ULONG* Size) {
    return Query(AF_UNSPEC, Flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(Data), Size);
  });
  if (Result != ERROR_SUCCESS) return Result;
  for (auto* Adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(Buffer.data()); Adapter; Adapter = Adapter->Next) {
    if (!IsListedAdapter(*Adapter)) continue;
    for (auto* Unicast = Adapter->FirstUnicastAddress; Unicast; Unicast = Unicast->Next) AddUnicast(*Unicast, List);
  }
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

void AddAdapterInfo(const IP_ADAPTER_INFO& Adapter, const std::vector<IPAddr>& Skipped,
                    std::vector<TLocalAddress>& List) {
  for (const IP_ADDR_STRING* Entry = &Adapter.IpAddressList; Entry; Entry = Entry->Next) {
    in_addr Address = {};
    if (std::strcmp(Entry->IpAddress.String, "0.0.0.0") == 0 ||
        inet_pton(AF_INET, Entry->IpAddress.String, &Address) != 1 || IsLinkLocal(Address) ||
        std::find(Skipped.begin(), Skipped.end(), Address.s_addr) != Skipped.end())
      continue;
    List.push_back({AF_INET, Address, Entry->IpAddress.String});
  }
}

ULONG FromAdaptersInfo(std::vector<TLocalAddress>& List) {
  std::vector<unsigned char> Buffer;
  const ULONG Result = CallWithGrowingBuffer(Buffer, sizeof(IP_ADAPTER_INFO), [](unsigned char* Data, ULONG* Size) {
    return GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(Data), Size);
  });
  if (Result != ERROR_SUCCESS) return Result;
  const std::vector<IPAddr> Skipped = UnidirectionalAddresses();
  for (auto* Adapter = reinterpret_cast<IP_ADAPTER_INFO*>(Buffer.data()); Adapter; Adapter = Adapter->Next)
    AddAdapterInfo(*Adapter, Skipped, List);
  return ERROR_SUCCESS;
}

}  // namespace

std::vector<TLocalAddress> LocalAddresses(TAdaptersAddressesQuery Query) {
  std::vector<TLocalAddress> List;
  ULONG Result = FromAdaptersAddresses(Query, List);
  if (Result == ERROR_NOT_SUPPORTED) Result = FromAdaptersInfo(List);
  if (Result != ERROR_SUCCESS && !IsEmptyResult(Result)) RaiseOSError(Result);
  return List;
}
