#include "platform/AddressChange.h"

TAddressChange::TAddressChange() : FEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

TAddressChange::~TAddressChange() {
  if (!FRequested) return;
  // The request must end before its OVERLAPPED goes.
  CancelIoEx(reinterpret_cast<HANDLE>(FSocket.Get()), &FOverlapped);
  DWORD Bytes = 0, Flags = 0;
  WSAGetOverlappedResult(FSocket.Get(), &FOverlapped, &Bytes, TRUE, &Flags);
}

bool TAddressChange::Poll() {
  bool Noticed = !FRequested;
  if (FRequested && WaitForSingleObject(FEvent.Get(), 0) == WAIT_OBJECT_0) {
    FRequested = false;
    Noticed = true;
  }
  if (!FRequested) FRequested = Request();
  if (Noticed) FSettling = SettlingPolls + 1;
  if (FSettling == 0) return false;
  --FSettling;
  return true;
}

bool TAddressChange::Request() {
  if (!FEvent.Valid()) return false;
  if (!FSocket.Valid()) {
    try {
      FSocket = TUdpSocket::Create();
    } catch (const ESocketError&) {
      return false;
    }
  }
  ResetEvent(FEvent.Get());
  FOverlapped = {};
  FOverlapped.hEvent = FEvent.Get();
  DWORD Bytes = 0;
  if (WSAIoctl(FSocket.Get(), SIO_ADDRESS_LIST_CHANGE, nullptr, 0, nullptr, 0, &Bytes, &FOverlapped, nullptr) == 0) {
    ResetEvent(FEvent.Get());  // done at once: counts as no request, so that nobody waits on it in a loop
    return false;
  }
  return WSAGetLastError() == WSA_IO_PENDING;
}
