#include "probe/win/EchopointBinding.h"

#include "support/Utf8.h"
#include "transport/win/BindingCandidates.h"
#include "transport/win/ListenSetting.h"

std::string TEchopointBinding::AdapterName() const { return Adapter ? Utf8Encode(Adapters[*Adapter].Name) : ""; }

TEchopointBinding EchopointBinding() {
  TEchopointBinding Result = {Adapters(true), ReadListenSetting(), std::nullopt, std::nullopt};
  std::vector<TCandidateSource> Sources;
  const std::vector<TBindingCandidate> List = BindingCandidates(Result.Adapters, &Sources);
  const std::optional<std::size_t> Chosen = ChooseBinding(List, Result.Setting);
  if (!Chosen) return Result;
  Result.Adapter = Sources[*Chosen].Adapter;
  Result.Address = Sources[*Chosen].Address;
  Result.Reason = ChoiceReason(List[*Chosen], Result.Setting);
  return Result;
}
