#include "probe/ListenSummary.h"

#include <algorithm>
#include <cstdio>

namespace {

template <typename T>
bool Contains(const std::vector<T>& List, const T& Value) {
  return std::find(List.begin(), List.end(), Value) != List.end();
}

void AddOnce(std::vector<std::string>& List, const std::string& Value) {
  if (!Contains(List, Value)) List.push_back(Value);
}

std::string Counted(std::size_t Count, const char* Noun) {
  return std::to_string(Count) + " " + Noun + (Count == 1 ? "" : "s");
}

std::string Seconds(std::uint64_t Milliseconds) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.1f s", static_cast<double>(Milliseconds) / 1000);
  return Text;
}

std::string Listed(const std::vector<std::string>& Items) {
  std::string Text;
  for (const std::string& Item : Items) Text += (Text.empty() ? "" : ", ") + Item;
  return Text;
}

}  // namespace

void TListenSummary::Add(const std::string& Source, const std::string& Adapter, std::uint64_t Milliseconds,
                         const TVerdict& Verdict) {
  TSource& Entry = SourceNamed(Source);
  if (Entry.Count > 0) Entry.LongestGap = std::max(Entry.LongestGap, Milliseconds - Entry.Last);
  Entry.Last = Milliseconds;
  ++Entry.Count;
  ++FCount;
  AddOnce(Entry.Adapters, Adapter);
  if (Verdict.Delivered) {
    ++Entry.Delivered;
    AddOnce(Entry.DeliveredAdapters, Adapter);
    return;
  }
  auto Drop = std::find_if(Entry.Drops.begin(), Entry.Drops.end(),
                           [&](const auto& Counted) { return Counted.first == Verdict.Reason; });
  if (Drop == Entry.Drops.end())
    Entry.Drops.emplace_back(Verdict.Reason, 1);
  else
    ++Drop->second;
}

bool TListenSummary::DeliveredOn(const std::string& Adapter) const {
  return std::any_of(FSources.begin(), FSources.end(), [&](const TSource& Source) {
    return Adapter.empty() ? Source.Delivered > 0 : Contains(Source.DeliveredAdapters, Adapter);
  });
}

std::vector<std::string> TListenSummary::Lines() const {
  std::vector<std::string> Result;
  for (const TSource& Source : FSources) Result.push_back(Line(Source));
  return Result;
}

std::vector<std::string> TListenSummary::SourcesNotOn(const std::string& Adapter) const {
  std::vector<std::string> Result;
  for (const TSource& Source : FSources)
    if (!Contains(Source.Adapters, Adapter)) Result.push_back(Source.Address);
  return Result;
}

TListenSummary::TSource& TListenSummary::SourceNamed(const std::string& Address) {
  for (TSource& Source : FSources)
    if (Source.Address == Address) return Source;
  FSources.emplace_back().Address = Address;
  return FSources.back();
}

std::string TListenSummary::Line(const TSource& Source) {
  std::string Text = Source.Address + " on " + Listed(Source.Adapters) + ": " + Counted(Source.Count, "datagram") +
                     ", " + std::to_string(Source.Delivered) + " delivered";
  if (Source.Delivered < Source.Count) {
    std::vector<std::string> Drops;
    for (const auto& [Reason, Count] : Source.Drops) Drops.push_back(std::to_string(Count) + " " + Reason);
    Text += ", " + std::to_string(Source.Count - Source.Delivered) + " dropped (" + Listed(Drops) + ")";
  }
  if (Source.Count > 1) Text += ", longest gap " + Seconds(Source.LongestGap);
  return Text;
}
