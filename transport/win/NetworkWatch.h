#pragma once
// Watches, from the receiver's listener thread, whether the receiver must act: when the
// binding choice, asked with the address list now, would not stay (it would move, or wait for
// the bound address to come back), or when the listener's wait or receive failed. It then
// tells the receiver (Tell, on the listener's thread: true when the word is on its way), once
// until Rearm. The address list is read only after the system's notice of a change, and for a
// few seconds after it (where the system gives no notice, every second).
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <functional>

#include "platform/AddressChange.h"
#include "transport/ReceiverBinding.h"

class TNetworkWatch {
public:
  using TTell = std::function<bool(bool Failed)>;

  TNetworkWatch(TTell Tell, TBindingChoice Choice);

  // The listener's wake-up (TMulticastListener::TParams::OnWake): the delay to the next.
  DWORD Wake(bool Failed);
  // The event the listener waits on beside its sockets (TMulticastListener::TParams::Notice).
  HANDLE Notice() const { return FChange.Event(); }
  // On the receiver's thread: the receiver chose to stay; the watch may tell again.
  void Rearm() { FPosted = false; }

private:
  bool MustAct() const;

  const TTell FTell;
  const TBindingChoice FChoice;  // as the receiver's when the listener started
  TAddressChange FChange;
  std::atomic<bool> FPosted{false};
};
