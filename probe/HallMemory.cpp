#include "probe/HallMemory.h"

#include <algorithm>

#include "probe/LocalTime.h"
#include "probe/Role.h"

namespace {

std::vector<std::string_view> Split(std::string_view Text, char Separator) {
  std::vector<std::string_view> Parts;
  for (std::size_t Start = 0;;) {
    const std::size_t End = Text.find(Separator, Start);
    Parts.push_back(Text.substr(Start, End - Start));
    if (End == std::string_view::npos) return Parts;
    Start = End + 1;
  }
}

}  // namespace

bool SameComputer(std::string_view A, std::string_view B) { return Lowered(A) == Lowered(B); }

std::vector<TRememberedPC> ParseHallMemory(std::string_view Text) {
  std::vector<TRememberedPC> PCs;
  for (std::string_view Line : Split(Text, '\n')) {
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    const std::vector<std::string_view> Fields = Split(Line, '\t');
    if (Fields.size() != 3 || Fields[0].empty()) continue;
    const std::optional<std::int64_t> When = ParseDateTime(Fields[2]);
    if (When) PCs.push_back({std::string(Fields[0]), std::string(Fields[1]), *When});
  }
  return PCs;
}

std::string HallMemoryText(const std::vector<TRememberedPC>& PCs) {
  std::string Text;
  for (const TRememberedPC& PC : PCs) Text += PC.Name + "\t" + PC.Address + "\t" + DateTimeText(PC.LastAnswered) + "\n";
  return Text;
}

std::vector<TRememberedPC> Remember(std::vector<TRememberedPC> PCs, const std::vector<TRememberedPC>& Seen) {
  for (const TRememberedPC& PC : Seen) {
    std::erase_if(PCs, [&](const TRememberedPC& Old) { return SameComputer(Old.Name, PC.Name); });
    PCs.push_back(PC);
  }
  std::sort(PCs.begin(), PCs.end(),
            [](const TRememberedPC& A, const TRememberedPC& B) { return Lowered(A.Name) < Lowered(B.Name); });
  return PCs;
}
