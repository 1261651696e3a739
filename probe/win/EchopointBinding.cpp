#include "probe/win/EchopointBinding.h"

#include <iphlpapi.h>

#include "support/Utf8.h"
#include "transport/win/BindingCandidates.h"
#include "transport/win/ListenSetting.h"

std::string TEchopointBinding::AdapterName() const { return Adapter ? Utf8Encode(Adapters[*Adapter].Name) : ""; }

TEchopointBinding EchopointBinding() {
  TEchopointBinding Result = {Adapters(true), ReadListenValue(), ReadListenSetting(), std::nullopt, std::nullopt};
  std::vector<TCandidateSource> Sources;
  const std::vector<TBindingCandidate> List = BindingCandidates(Result.Adapters, &Sources);
  const std::optional<std::size_t> Chosen = ChooseBinding(List, Result.Setting);
  if (!Chosen) return Result;
  Result.Adapter = Sources[*Chosen].Adapter;
  Result.Address = Sources[*Chosen].Address;
  Result.Reason = ChoiceReason(List[*Chosen], Result.Setting);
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
