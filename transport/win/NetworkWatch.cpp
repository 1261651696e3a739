#include "transport/win/NetworkWatch.h"

#include <algorithm>

#include "platform/LocalAddresses.h"
#include "transport/win/ReceiverBinding.h"

TNetworkWatch::TNetworkWatch(HWND Window, UINT Message, WPARAM Generation, std::vector<in_addr> Bindings)
    : FWindow(Window), FMessage(Message), FGeneration(Generation), FBindings(std::move(Bindings)) {}

void TNetworkWatch::Wake(bool Failed) {
  if (FPosted || !(Failed || (FChange.Poll() && BindingLeft()))) return;
  FPosted = PostMessageW(FWindow, FMessage, FGeneration, 0);
}

// A list that cannot be read changes nothing.
bool TNetworkWatch::BindingLeft() const {
  std::vector<TLocalAddress> Addresses;
  try {
    Addresses = LocalAddresses();
  } catch (const Exception&) {
    return false;
  }
  if (FBindings.empty()) return ReceiverBinding(Addresses).has_value();
  return std::none_of(Addresses.begin(), Addresses.end(), [&](const TLocalAddress& Address) {
    return Address.Family == AF_INET && Address.IPv4.s_addr == FBindings.front().s_addr;
  });
}
