#pragma once
// Whether echopoint answers a question, and why not. It answers only an asker on one of its own
// adapters' subnets (or on this PC's loopback), never to the texts' port (so a question with a
// forged sender cannot make two echopoints talk to each other), at most once a second per asker
// address and AnswersPerSecond times a second in all. The subnets are read again at most once a
// second, and only for a question that passed the rest. Main thread; Now from a millisecond
// clock that only goes on.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "transport/IPv4Endpoint.h"

struct TSubnet {
  std::uint32_t Address;       // any address of the subnet, such as the adapter's own
  unsigned char PrefixLength;  // 24 for 255.255.255.0
};

enum class TAnswerRefusal {
  None,            // answer
  TextPort,        // sent from the texts' port
  NotAHost,        // from no single PC's address: any, multicast, broadcast
  AskerTooSoon,    // the same asker was answered less than a second ago
  TooMany,         // AnswersPerSecond answers within the last second
  OutsideSubnets,  // on none of the adapters' subnets
};

class TAnswerPolicy {
public:
  static constexpr std::uint64_t AskerIntervalMs = 1000;
  static constexpr std::size_t AnswersPerSecond = 5;

  using TSubnetsQuery = std::function<std::vector<TSubnet>()>;
  explicit TAnswerPolicy(TSubnetsQuery Subnets) : FSubnetsQuery(std::move(Subnets)) {}

  // Notes an answer given when it returns None.
  TAnswerRefusal Decide(const TIPv4Endpoint& Asker, std::uint64_t Now);

private:
  bool OnSubnet(std::uint32_t Address, std::uint64_t Now);

  TSubnetsQuery FSubnetsQuery;
  std::vector<TSubnet> FSubnets;
  std::optional<std::uint64_t> FSubnetsRead;
  std::map<std::uint32_t, std::uint64_t> FAnswered;  // when each asker was last answered
  std::deque<std::uint64_t> FRecent;                 // the answers of the last second
};

// Whether Address is a host of Subnet: inside it, and neither its network nor its broadcast
// address where the subnet has those.
bool IsHostOf(std::uint32_t Address, const TSubnet& Subnet);
