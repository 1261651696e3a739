#include "probe/win/EchopointBinding.h"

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
