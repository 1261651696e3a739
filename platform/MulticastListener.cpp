#include "platform/MulticastListener.h"

#include "platform/DebugTrail.h"
#include "platform/SocketErrorText.h"
#include "platform/SystemError.h"

namespace {

constexpr UINT WM_DATAGRAM = WM_APP + 1;
constexpr DWORD WakeMs = 1000;
constexpr DWORD RetryPauseMs = 1000;
constexpr ULONGLONG HandOverMs = 1000;

// Non-blocking once it signals Readable: a receive takes the next queued datagram or says none is.
TUdpSocket OpenSocket(in_addr Address, const TMulticastListener::TParams& Params, HANDLE Readable) {
  TUdpSocket Socket = TUdpSocket::Create();
  Socket.SetOption(SOL_SOCKET, SO_REUSEADDR, 0);
  Socket.SetOption(SOL_SOCKET, SO_RCVBUF, Params.SocketBufferSize);
  Socket.Bind(Address, Params.Port);
  Socket.JoinGroup(Params.Group, Address);
  if (WSAEventSelect(Socket.Get(), Readable, FD_READ) == SOCKET_ERROR) RaiseSocketError(WSAGetLastError());
  return Socket;
}

// Waits for Finished while running the messages other threads send to this one, so a thread
// that waits in SendMessage for us can finish.
void WaitServingSentMessages(HANDLE Finished) {
  for (;;) {
    MSG Msg;
    PeekMessageW(&Msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    if (MsgWaitForMultipleObjects(1, &Finished, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0 + 1) return;
  }
}

}  // namespace

TMulticastListener::TMulticastListener(TParams Params)
    : FParams(std::move(Params)),
      FReadable(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      FStop(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      FWindow([this](UINT Msg, WPARAM, LPARAM LParam, LRESULT&) { return HandleMessage(Msg, LParam); }) {
  if (!FReadable.Valid() || !FStop.Valid()) RaiseLastOSError();
  for (const in_addr Address : FParams.Bindings)
    FBindings.push_back({OpenSocket(Address, FParams, FReadable.Get()), Address});
  FThread = std::make_unique<TThread>([this] { Listen(); });
}

TMulticastListener::~TMulticastListener() {
  Stop();
  for (TBinding& Binding : FBindings) {
    Binding.Socket.LeaveGroup(FParams.Group, Binding.Interface);
    Binding.Socket.Close();
  }
}

void TMulticastListener::Stop() {
  if (!FThread) return;
  FStopping = true;
  SetEvent(FStop.Get());
  WaitServingSentMessages(FThread->Finished());
  FThread.reset();
}

// Through the window, as from the thread, so that a handler's error is reported the same way.
void TMulticastListener::HandOverQueued() {
  const ULONGLONG Until = GetTickCount64() + HandOverMs;
  for (TBinding& Binding : FBindings) {
    while (GetTickCount64() < Until) {
      if (Binding.Socket.ReceiveFrom(FDatagram.Data, FParams.BufferSize, &FDatagram.From))
        SendMessageW(FWindow.Handle(), WM_DATAGRAM, 0, reinterpret_cast<LPARAM>(&FDatagram));
      else if (WSAGetLastError() != WSAEMSGSIZE)
        break;
    }
  }
}

// Waits (on a readiness event rather than in select, which costs Wine several times as much)
// only when no datagram is queued: a burst costs one receive per datagram. After a wait that
// found nothing the sockets are tried all the same, so that one that has gone shows.
void TMulticastListener::Listen() {
  FWoken = GetTickCount64();
  while (!FStopping) {
    const HANDLE Events[] = {FReadable.Get(), FStop.Get(), FParams.Notice};
    const DWORD Ready = WaitForMultipleObjects(FParams.Notice ? 3 : 2, Events, FALSE, WakeMs);
    if (Ready == WAIT_FAILED) {
      Retry(u"wait");
    } else if (ReceiveAll()) {
      WakeWhenDue(Ready);
    }
  }
}

// After a wait that found nothing or the notice, and once a second while datagrams keep coming.
void TMulticastListener::WakeWhenDue(DWORD Ready) {
  if (Ready == WAIT_OBJECT_0 && GetTickCount64() - FWoken < WakeMs) return;
  FWoken = GetTickCount64();
  Wake(false);
}

// False when a receive failed (and was retried).
bool TMulticastListener::ReceiveAll() {
  bool Received = true;
  for (TBinding& Binding : FBindings) {
    if (FStopping || ReceiveQueued(Binding.Socket)) continue;
    Retry(u"recvfrom");
    Received = false;
  }
  return Received;
}

// Hands over every datagram queued on Socket; false when a receive failed. A datagram too long
// is dropped on purpose. The receive that finds none re-arms the readiness event.
bool TMulticastListener::ReceiveQueued(TUdpSocket& Socket) {
  while (!FStopping) {
    if (Socket.ReceiveFrom(FDatagram.Data, FParams.BufferSize, &FDatagram.From))
      SendMessageW(FWindow.Handle(), WM_DATAGRAM, 0, reinterpret_cast<LPARAM>(&FDatagram));
    else if (WSAGetLastError() != WSAEMSGSIZE)
      return WSAGetLastError() == WSAEWOULDBLOCK;
  }
  return true;
}

// A failed call: a trail line and a pause, then the owner hears of it and the loop tries again.
void TMulticastListener::Retry(const char16_t* Call) {
  DebugTrail(u"TMulticastListener: " + std::u16string(Call) + u": " + SocketErrorText(WSAGetLastError()));
  WaitForSingleObject(FStop.Get(), RetryPauseMs);
  Wake(true);
}

void TMulticastListener::Wake(bool Failed) {
  if (FParams.OnWake && !FStopping) FParams.OnWake(Failed);
}

bool TMulticastListener::HandleMessage(UINT Msg, LPARAM LParam) {
  if (Msg != WM_DATAGRAM) return false;
  FParams.Handler(*reinterpret_cast<const TDatagram*>(LParam));
  return true;
}
