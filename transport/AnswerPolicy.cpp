#include "transport/AnswerPolicy.h"

#include "transport/MulticastEndpoint.h"

namespace {

constexpr std::uint32_t LoopbackNet = 0x7F000000, LoopbackMask = 0xFF000000;
constexpr std::uint32_t MulticastFirst = 0xE0000000;  // 224.0.0.0 and up: multicast, reserved, broadcast

std::uint32_t Mask(unsigned char PrefixLength) {
  return PrefixLength == 0 ? 0 : PrefixLength >= 32 ? 0xFFFFFFFF : ~((std::uint32_t{1} << (32 - PrefixLength)) - 1);
}

}  // namespace

bool IsHostOf(std::uint32_t Address, const TSubnet& Subnet) {
  const std::uint32_t NetMask = Mask(Subnet.PrefixLength);
  if ((Address & NetMask) != (Subnet.Address & NetMask)) return false;
  if (Subnet.PrefixLength >= 31) return true;  // point-to-point links have no network or broadcast address
  const std::uint32_t Host = Address & ~NetMask;
  return Host != 0 && Host != ~NetMask;
}

TAnswerRefusal TAnswerPolicy::Decide(const TIPv4Endpoint& Asker, std::uint64_t Now) {
  if (Asker.Port == CVPort) return TAnswerRefusal::TextPort;
  if (Asker.Address == 0 || Asker.Address >= MulticastFirst) return TAnswerRefusal::NotAHost;
  const auto Answered = FAnswered.find(Asker.Address);
  if (Answered != FAnswered.end() && Now - Answered->second < AskerIntervalMs) return TAnswerRefusal::AskerTooSoon;
  while (!FRecent.empty() && Now - FRecent.front() >= 1000) FRecent.pop_front();
  if (FRecent.size() >= AnswersPerSecond) return TAnswerRefusal::TooMany;
  if ((Asker.Address & LoopbackMask) != LoopbackNet && !OnSubnet(Asker.Address, Now))
    return TAnswerRefusal::OutsideSubnets;
  std::erase_if(FAnswered, [Now](const auto& Entry) { return Now - Entry.second >= AskerIntervalMs; });
  FAnswered[Asker.Address] = Now;
  FRecent.push_back(Now);
  return TAnswerRefusal::None;
}

bool TAnswerPolicy::OnSubnet(std::uint32_t Address, std::uint64_t Now) {
  if (!FSubnetsRead || Now - *FSubnetsRead >= 1000) {
    FSubnets = FSubnetsQuery();
    FSubnetsRead = Now;
  }
  for (const TSubnet& Subnet : FSubnets)
    if (IsHostOf(Address, Subnet)) return true;
  return false;
}
