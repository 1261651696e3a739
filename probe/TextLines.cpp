#include "probe/TextLines.h"

#include <algorithm>

std::size_t Width(const std::string& Text) {
  return static_cast<std::size_t>(
      std::count_if(Text.begin(), Text.end(), [](char C) { return (static_cast<unsigned char>(C) & 0xC0) != 0x80; }));
}

void AddWrapped(std::vector<std::string>& Lines, const std::string& Text, std::string Head, std::size_t Indent) {
  bool Fresh = true;  // nothing of Text on this line yet
  std::size_t Start = 0;
  while (Start <= Text.size()) {
    const std::size_t Space = std::min(Text.find(' ', Start), Text.size());
    const std::string Word = Text.substr(Start, Space - Start);
    if (!Fresh && Width(Head) + 1 + Width(Word) > LineWidth) {
      Lines.push_back(Head);
      Head.assign(Indent, ' ');
      Fresh = true;
    }
    Head += (Fresh ? "" : " ") + Word;
    Fresh = false;
    Start = Space + 1;
  }
  Lines.push_back(Head);
}
