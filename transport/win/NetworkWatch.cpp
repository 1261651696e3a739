#include "transport/win/NetworkWatch.h"

#include "platform/LocalAddresses.h"
#include "transport/win/ReceiverBinding.h"

TNetworkWatch::TNetworkWatch(HWND Window, UINT Message, WPARAM Generation, std::vector<in_addr> Bindings)
    : FWindow(Window), FMessage(Message), FGeneration(Generation), FBindings(std::move(Bindings)) {}

// Polls even after posting: the poll asks for the next notice, which resets its event.
void TNetworkWatch::Wake(bool Failed) {
  const bool MayHaveChanged = FChange.Poll();
  if (FPosted || !(Failed || (MayHaveChanged && ChoiceChanged()))) return;
  FPosted = PostMessageW(FWindow, FMessage, FGeneration, 0);
}

// A list that cannot be read changes nothing.
bool TNetworkWatch::ChoiceChanged() const {
  std::vector<TLocalAddress> Addresses;
  try {
    Addresses = LocalAddresses();
  } catch (const Exception&) {
    return false;
  }
  const std::optional<std::size_t> Choice = ReceiverBinding(Addresses);
  if (!Choice || FBindings.empty()) return Choice.has_value() != !FBindings.empty();
  return Addresses[*Choice].IPv4.s_addr != FBindings.front().s_addr;
}
