#pragma once
// The system's notice that the computer's addresses changed (SIO_ADDRESS_LIST_CHANGE, on a
// socket of its own; the IP Helper's change notifications are stubs under Wine). Polled from
// one thread at a time. The notice is asked for on the polling thread, and the system drops
// the request when that thread ends: the next Poll then answers true. Event is set by a
// notice and reset by the next Poll, which asks for the next one.
#include <winsock2.h>

#include "platform/Handle.h"
#include "platform/Socket.h"

class TAddressChange {
public:
  // Needs Winsock started. Asks for nothing yet.
  TAddressChange();
  TAddressChange(const TAddressChange&) = delete;
  TAddressChange& operator=(const TAddressChange&) = delete;
  ~TAddressChange();

  // Whether the addresses may have changed since the last call: true at the first call and
  // at the next SettlingPolls calls after each notice (a new address becomes usable a moment
  // after it appears), and at every call where the system gives no notice.
  bool Poll();

  static constexpr int SettlingPolls = 5;

  // Whether the next Poll will answer true (settling after a notice, or no notice to wait for).
  bool Settling() const { return FSettling > 0 || !FRequested; }

  // Null when it could not be made (Poll then answers true at every call).
  HANDLE Event() const { return FEvent.Get(); }

private:
  bool Request();

  TUniqueHandle FEvent;
  TUdpSocket FSocket;
  WSAOVERLAPPED FOverlapped = {};
  bool FRequested = false;
  int FSettling = 0;
};
