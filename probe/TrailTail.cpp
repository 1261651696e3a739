#include "probe/TrailTail.h"

#include <algorithm>

#include "probe/LocalTime.h"

namespace {

constexpr std::size_t StampSize = 23;  // "2026-12-17 10:02:13.123"

bool HasStamp(const std::string& Line) {
  return Line.size() > StampSize && Line[StampSize] == ' ' && Line[19] == '.' &&
         ParseDateTime(std::string_view(Line).substr(0, 19)).has_value();
}

struct TStamped {
  std::string Stamp;
  std::string Line;
};

}  // namespace

std::vector<std::string> TrailTail(const std::vector<std::string>& Files, std::size_t Count) {
  std::vector<TStamped> All;
  for (const std::string& File : Files) {
    std::string Stamp;
    for (std::size_t Start = 0; Start < File.size();) {
      std::size_t End = File.find('\n', Start);
      if (End == std::string::npos) End = File.size();
      std::string Line = File.substr(Start, End - Start);
      if (!Line.empty() && Line.back() == '\r') Line.pop_back();
      if (HasStamp(Line)) Stamp = Line.substr(0, StampSize);
      if (!Line.empty()) All.push_back({Stamp, std::move(Line)});
      Start = End + 1;
    }
  }
  std::stable_sort(All.begin(), All.end(), [](const TStamped& A, const TStamped& B) { return A.Stamp < B.Stamp; });
  std::vector<std::string> Tail;
  for (std::size_t I = All.size() > Count ? All.size() - Count : 0; I < All.size(); ++I) Tail.push_back(All[I].Line);
  return Tail;
}
