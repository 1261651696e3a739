#include "platform/MulticastListener.h"

#include "platform/DebugTrail.h"
#include "platform/SocketErrorText.h"
#include "platform/SystemError.h"

namespace {

constexpr DWORD RetryPauseMs = 1000;
constexpr ULONGLONG HandOverMs = 1000;
// Datagrams handed over at most in one call: a burst of short texts is a few calls, and a
// batch of the longest (8 KB each) stays a few megabytes.
constexpr std::size_t MaxBatch = 256;
constexpr ULONGLONG Never = ~ULONGLONG{0};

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

}  // namespace

TMulticastListener::TMulticastListener(TParams Params)
    : FParams(std::move(Params)),
      FReadable(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      FStop(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  if (!FReadable.Valid() || !FStop.Valid()) RaiseLastOSError();
  for (const in_addr Address : FParams.Bindings)
    FBindings.push_back({OpenSocket(Address, FParams, FReadable.Get()), Address});
  Resume();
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
  TMainThreadCalls::WaitServingSends(FThread->Finished());
  FThread.reset();
}

// The readiness event is set once more, so that what came meanwhile is taken at once.
void TMulticastListener::Resume() {
  if (FThread) return;
  FStopping = false;
  ResetEvent(FStop.Get());
  SetEvent(FReadable.Get());
  FThread = std::make_unique<TThread>([this] { Listen(); });
}

// Sent as from the thread, so that a handler's error is reported the same way.
void TMulticastListener::HandOverQueued() {
  const ULONGLONG Until = GetTickCount64() + HandOverMs;
  for (TBinding& Binding : FBindings)
    while (TakeQueued(Binding.Socket, Until, MaxBatch)) HandOver();
  HandOver();
}

// Waits (on a readiness event rather than in select, which costs Wine several times as much)
// only when no datagram is queued. The stop and the notice come before the sockets, so that a
// steady stream does not keep them waiting. After the notice or a due wake-up the sockets are
// tried all the same, so that one that has gone shows.
void TMulticastListener::Listen() {
  FWakeAt = GetTickCount64();
  while (!FStopping) {
    const HANDLE Events[] = {FStop.Get(), FReadable.Get(), FParams.Notice};
    const DWORD Ready = WaitForMultipleObjects(FParams.Notice ? 3 : 2, Events, FALSE, WaitTime());
    if (Ready == WAIT_FAILED) {
      Retry(u"wait");
    } else if (ReceiveAll() && (Ready == WAIT_OBJECT_0 + 2 || GetTickCount64() >= FWakeAt)) {
      Wake(false);
    }
  }
}

DWORD TMulticastListener::WaitTime() const {
  if (FWakeAt == Never) return INFINITE;
  const ULONGLONG Now = GetTickCount64();
  return FWakeAt <= Now ? 0 : static_cast<DWORD>(FWakeAt - Now);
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

// Hands over every datagram queued on Socket; false when a receive failed. The receive that
// finds none re-arms the readiness event. The first datagram goes over alone, at once, so that
// a text never waits for that receive; what came meanwhile follows in batches.
bool TMulticastListener::ReceiveQueued(TUdpSocket& Socket) {
  std::size_t Limit = 1;
  while (!FStopping && TakeQueued(Socket, Never, Limit)) {
    HandOver();
    Limit = MaxBatch;
  }
  HandOver();
  return FStopping || WSAGetLastError() == WSAEWOULDBLOCK;
}

// Takes what Socket holds into the batch until it holds Limit (true) or the socket holds no
// more or the time is up (false; WSAGetLastError tells why a receive failed). A datagram too
// long comes without its bytes.
bool TMulticastListener::TakeQueued(TUdpSocket& Socket, ULONGLONG Until, std::size_t Limit) {
  while (FBatchSize < Limit) {
    if (GetTickCount64() >= Until) return false;
    sockaddr_in From;
    const bool Received = Socket.ReceiveFrom(FReceived, FParams.BufferSize, &From);
    if (!Received && WSAGetLastError() != WSAEMSGSIZE) return false;
    if (FBatchSize == FBatch.size()) FBatch.emplace_back();
    TDatagram& Next = FBatch[FBatchSize++];
    Next.Data.assign(FReceived.begin(), Received ? FReceived.end() : FReceived.begin());
    Next.From = From;
    Next.TooLong = !Received;
  }
  return true;
}

void TMulticastListener::HandOver() {
  if (FBatchSize == 0) return;
  FCalls.Send([this] { FParams.Handler(std::span<const TDatagram>(FBatch.data(), FBatchSize)); });
  FBatchSize = 0;
}

// A failed call: a trail line and a pause, then the owner hears of it and the loop tries again.
void TMulticastListener::Retry(const char16_t* Call) {
  DebugTrail(u"TMulticastListener: " + std::u16string(Call) + u": " + SocketErrorText(WSAGetLastError()));
  WaitForSingleObject(FStop.Get(), RetryPauseMs);
  Wake(true);
}

void TMulticastListener::Wake(bool Failed) {
  FWakeAt = Never;
  if (!FParams.OnWake || FStopping) return;
  const DWORD Delay = FParams.OnWake(Failed);
  if (Delay != INFINITE) FWakeAt = GetTickCount64() + Delay;
}
