#pragma once
// Watches, from the receiver's listener thread, whether the receiver must listen again with
// a fresh choice of binding: when the choice made from the address list now (the first IPv4
// address, or any address when there is none) differs from the binding it listens on, or
// when the listener's wait or receive failed. It then posts Message with Generation to the
// receiver's window, once. The address list is read only after the system's notice of a
// change (at every wake-up where the system gives none).
#include <winsock2.h>
#include <windows.h>

#include <vector>

#include "platform/AddressChange.h"

class TNetworkWatch {
public:
  TNetworkWatch(HWND Window, UINT Message, WPARAM Generation, std::vector<in_addr> Bindings);

  // The listener's wake-up (TMulticastListener::TParams::OnWake).
  void Wake(bool Failed);
  // The event the listener waits on beside its sockets (TMulticastListener::TParams::Notice).
  HANDLE Notice() const { return FChange.Event(); }

private:
  bool ChoiceChanged() const;

  HWND FWindow;
  UINT FMessage;
  WPARAM FGeneration;
  std::vector<in_addr> FBindings;  // empty: bound to any address
  TAddressChange FChange;
  bool FPosted = false;
};
