#include "transport/MailSlotMessages.h"

#include <utility>

void TMailSlotMessages::Push(std::u16string Text) { FItems.push_back({std::move(Text)}); }

std::optional<std::u16string> TMailSlotMessages::Pop() {
  if (FItems.empty()) return std::nullopt;
  std::u16string Text = std::move(FItems.front().Text);
  FItems.pop_front();
  return Text;
}
