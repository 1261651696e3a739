#include "probe/Language.h"

namespace {

TLanguage Active = TLanguage::English;

}  // namespace

void SetProbeLanguage(TLanguage Language) { Active = Language; }

TLanguage ProbeLanguage() { return Active; }

std::string Say(const TText& Text, std::initializer_list<std::string_view> Values) {
  const std::string_view Source = Text.In(Active);
  std::string Result;
  for (std::size_t I = 0; I < Source.size(); ++I) {
    const std::size_t Index =
        I + 1 < Source.size() && Source[I] == '%' ? static_cast<std::size_t>(Source[I + 1] - '1') : Values.size();
    if (Index < Values.size()) {
      Result += Values.begin()[Index];
      ++I;
    } else {
      Result += Source[I];
    }
  }
  return Result;
}

std::string SayCount(std::size_t Count, const TText& One, const TText& Many) {
  return Say(Count == 1 ? One : Many, {std::to_string(Count)});
}
