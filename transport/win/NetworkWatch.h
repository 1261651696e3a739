#pragma once
// Watches, from the receiver's listener thread, whether the receiver must listen again with
// a fresh choice of binding: when the bound address has left the address list (or none was
// bound and one has come), or when the listener's wait or receive failed. It then posts
// Message with Generation to the receiver's window, once. The address list is read only after
// the system's notice of a change (at every wake-up where the system gives none).
#include <winsock2.h>
#include <windows.h>

#include <vector>

#include "platform/AddressChange.h"

class TNetworkWatch {
public:
  TNetworkWatch(HWND Window, UINT Message, WPARAM Generation, std::vector<in_addr> Bindings);

  // The listener's wake-up (TMulticastListener::TParams::OnWake).
  void Wake(bool Failed);

private:
  bool BindingLeft() const;

  HWND FWindow;
  UINT FMessage;
  WPARAM FGeneration;
  std::vector<in_addr> FBindings;  // empty: bound to any address
  TAddressChange FChange;
  bool FPosted = false;
};
