#pragma once
// What listening heard, per source address: how many datagrams, what echopoint does with
// them, on which adapters they arrived, and the longest pause between two of them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "probe/Verdict.h"

class TListenSummary {
public:
  // Milliseconds: a steady clock's reading when the datagram arrived; never decreasing.
  // Heard: it arrived where echopoint listens; only then does the verdict count.
  void Add(const std::string& Source, const std::string& Adapter, std::uint64_t Milliseconds, const TVerdict& Verdict,
           bool Heard = true);

  std::size_t Count() const { return FCount; }
  // Whether echopoint heard a datagram that it delivers.
  bool AnyDelivered() const;
  // One line per source, in the order they were first heard, in the probe's language, such as
  // "198.18.0.1 on eth0: 3 datagrams, 2 delivered, 1 dropped (1 REASON), longest gap 1.5 s".
  std::vector<std::string> Lines() const;
  // The sources of which nothing arrived on Adapter.
  std::vector<std::string> SourcesNotOn(const std::string& Adapter) const;
  // The adapters on which datagrams from Source arrived, in the order first heard.
  std::vector<std::string> AdaptersOf(const std::string& Source) const;

private:
  struct TSource {
    std::string Address;
    std::vector<std::string> Adapters;
    std::size_t Count = 0;
    std::size_t Delivered = 0;
    std::size_t NotHeard = 0;
    std::vector<std::pair<TDatagramFault, std::size_t>> Drops;  // per fault, in order of first drop
    std::uint64_t Last = 0;
    std::uint64_t LongestGap = 0;
  };

  TSource& SourceNamed(const std::string& Address);
  static std::string Line(const TSource& Source);

  std::vector<TSource> FSources;
  std::size_t FCount = 0;
};
