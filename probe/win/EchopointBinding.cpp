#include "probe/win/EchopointBinding.h"

#include <iphlpapi.h>

#include "support/Utf8.h"
#include "transport/win/ReceiverBinding.h"

std::string TEchopointBinding::AdapterName() const { return Adapter ? Utf8Encode(Adapters[*Adapter].Name) : ""; }

TEchopointBinding EchopointBinding() {
  TEchopointBinding Result = {Adapters(true), std::nullopt, std::nullopt};
  const std::optional<std::size_t> Chosen = ReceiverBinding(ListedAddresses(Result.Adapters));
  if (!Chosen) return Result;
  // The chosen index counts the listed addresses, in the order ListedAddresses walks them.
  std::size_t Listed = 0;
  for (std::size_t A = 0; A < Result.Adapters.size(); ++A) {
    const TAdapter& Adapter = Result.Adapters[A];
    if (Adapter.Skipped) continue;
    for (std::size_t I = 0; I < Adapter.Addresses.size(); ++I) {
      if (Adapter.Addresses[I].Skipped) continue;
      if (Listed++ == *Chosen) {
        Result.Adapter = A;
        Result.Address = I;
        return Result;
      }
    }
  }
  return Result;
}

std::vector<TJoinable> JoinableAdapters(const std::vector<TAdapter>& Adapters) {
  std::vector<TJoinable> Result;
  for (const TAdapter& Adapter : Adapters) {
    if (Adapter.Type == IF_TYPE_SOFTWARE_LOOPBACK || (Adapter.OperStatus != 0 && Adapter.OperStatus != IfOperStatusUp))
      continue;
    for (const TAdapterAddress& Address : Adapter.Addresses) {
      if (Address.Address.Family != AF_INET || Address.Address.IPv4.s_addr == 0) continue;
      Result.push_back({Utf8Encode(Adapter.Name), Address.Address.Text, Address.Address.IPv4});
      break;
    }
  }
  return Result;
}
