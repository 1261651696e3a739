/*
 * Flattens the adapter list into IPv4 candidates, leaving out skipped adapters and addresses and
 * keeping the order, on which ties in the later choice depend.
 */
#include "transport/win/BindingCandidates.h"

#include <winsock2.h>
#include <ipifcons.h>

TAdapterKind AdapterKind(const TAdapter& Adapter) {
  // The type is tested first, so a tunnel that is also marked as hardware still ranks as a tunnel.
  if (Adapter.Type == IF_TYPE_TUNNEL || Adapter.Type == IF_TYPE_PPP) return TAdapterKind::Tunnel;
  return Adapter.Hardware ? TAdapterKind::Hardware : TAdapterKind::Virtual;
}

std::vector<TBindingCandidate> BindingCandidates(const std::vector<TAdapter>& Adapters,
                                                 std::vector<TCandidateSource>* Sources) {
  std::vector<TBindingCandidate> List;
  for (std::size_t A = 0; A < Adapters.size(); ++A) {
    const TAdapter& Adapter = Adapters[A];
    if (Adapter.Skipped) continue;
    for (std::size_t I = 0; I < Adapter.Addresses.size(); ++I) {
      const TAdapterAddress& Entry = Adapter.Addresses[I];
      if (Entry.Skipped || Entry.Address.Family != AF_INET) continue;
      // Host byte order puts the first octet on top, as the masks of the listen setting need it.
      List.push_back({ntohl(Entry.Address.IPv4.s_addr), Entry.Address.PrefixLength, Adapter.Index, Adapter.Name,
                      AdapterKind(Adapter)});
      if (Sources) Sources->push_back({A, I});
    }
  }
  return List;
}

std::vector<TBindingCandidate> LocalCandidates() { return BindingCandidates(Adapters(true)); }
