/*
 * Keeps running totals per source address and turns them into lines of text. Add files each
 * datagram under its source and puts it in exactly one of three groups: not heard, delivered, or
 * dropped with a fault. The queries read these totals without changing them, so they may be called
 * between two Adds. Line relies on the groups adding up to the source's count, as it works out the
 * drops by subtraction.
 */
#include "probe/ListenSummary.h"

#include <algorithm>
#include <cstdio>

#include "probe/Language.h"

namespace {

template <typename T>
bool Contains(const std::vector<T>& List, const T& Value) {
  return std::find(List.begin(), List.end(), Value) != List.end();
}

void AddOnce(std::vector<std::string>& List, const std::string& Value) {
  if (!Contains(List, Value)) List.push_back(Value);
}

// "1.5 s", with the language's decimal mark.
std::string Seconds(std::uint64_t Milliseconds) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.1f s", static_cast<double>(Milliseconds) / 1000);
  std::string Result = Text;
  // Say picks "." or "," by language, and front() takes that one character: 1500 ms gives "1.5 s"
  // in English and "1,5 s" in German.
  std::replace(Result.begin(), Result.end(), '.', Say({".", ","}).front());
  return Result;
}

std::string Listed(const std::vector<std::string>& Items) {
  std::string Text;
  for (const std::string& Item : Items) Text += (Text.empty() ? "" : ", ") + Item;
  return Text;
}

}  // namespace

void TListenSummary::Add(const std::string& Source, const std::string& Adapter, std::uint64_t Milliseconds,
                         const TVerdict& Verdict, bool Heard) {
  TSource& Entry = SourceNamed(Source);
  // The first datagram has no predecessor and so opens no gap; without the check it would be
  // measured from zero. The subtraction is unsigned and would wrap to a huge gap if time ran
  // backwards. Arrivals at 1000, 1500 and 3000 ms leave 1500.
  if (Entry.Count > 0) Entry.LongestGap = std::max(Entry.LongestGap, Milliseconds - Entry.Last);
  Entry.Last = Milliseconds;
  ++Entry.Count;
  ++FCount;
  AddOnce(Entry.Adapters, Adapter);
  if (!Heard) {
    ++Entry.NotHeard;
    return;
  }
  if (Verdict.Delivered()) {
    ++Entry.Delivered;
    return;
  }
  auto Drop = std::find_if(Entry.Drops.begin(), Entry.Drops.end(),
                           [&](const auto& Counted) { return Counted.first == Verdict.Fault; });
  if (Drop == Entry.Drops.end())
    Entry.Drops.emplace_back(Verdict.Fault, 1);
  else
    ++Drop->second;
}

bool TListenSummary::AnyDelivered() const {
  return std::any_of(FSources.begin(), FSources.end(), [](const TSource& Source) { return Source.Delivered > 0; });
}

std::vector<std::string> TListenSummary::Lines() const {
  std::vector<std::string> Result;
  for (const TSource& Source : FSources) Result.push_back(Line(Source));
  return Result;
}

std::vector<std::string> TListenSummary::AdaptersOf(const std::string& Address) const {
  for (const TSource& Source : FSources)
    if (Source.Address == Address) return Source.Adapters;
  return {};
}

std::vector<std::string> TListenSummary::SourcesNotOn(const std::string& Adapter) const {
  std::vector<std::string> Result;
  for (const TSource& Source : FSources)
    if (!Contains(Source.Adapters, Adapter)) Result.push_back(Source.Address);
  return Result;
}

// Adding a source can move the others within the vector, so a reference from here holds only until
// the next new source.
TListenSummary::TSource& TListenSummary::SourceNamed(const std::string& Address) {
  for (TSource& Source : FSources)
    if (Source.Address == Address) return Source;
  FSources.emplace_back().Address = Address;
  return FSources.back();
}

std::string TListenSummary::Line(const TSource& Source) {
  std::string Text = Say({"%1 on %2: ", "%1 auf %2: "}, {Source.Address, Listed(Source.Adapters)}) +
                     SayCount(Source.Count, {"%1 datagram", "%1 Datagramm"}, {"%1 datagrams", "%1 Datagramme"}) +
                     Say({", %1 delivered", ", %1 zugestellt"}, {std::to_string(Source.Delivered)});
  // With 5 datagrams, 2 delivered and 1 not heard, 2 were dropped, which is also the sum of the
  // counts in Drops.
  const std::size_t Dropped = Source.Count - Source.Delivered - Source.NotHeard;
  if (Dropped > 0) {
    std::vector<std::string> Drops;
    for (const auto& [Fault, Count] : Source.Drops)
      Drops.push_back(std::to_string(Count) + " " + TVerdict{Fault, {}}.Reason());
    Text += Say({", %1 dropped (%2)", ", %1 verworfen (%2)"}, {std::to_string(Dropped), Listed(Drops)});
  }
  if (Source.NotHeard > 0)
    Text += Say({", %1 not heard by echopoint", ", %1 von echopoint nicht geh\303\266rt"},
                {std::to_string(Source.NotHeard)});
  if (Source.Count > 1) Text += Say({", longest gap %1", ", l\303\244ngste Pause %1"}, {Seconds(Source.LongestGap)});
  return Text;
}
