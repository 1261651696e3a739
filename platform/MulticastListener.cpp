#include "platform/MulticastListener.h"

#include "platform/DebugTrail.h"
#include "platform/SocketErrorText.h"
#include "platform/SystemError.h"

#include <utility>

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
      FStop(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      FIdle(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {
  if (!FReadable.Valid() || !FStop.Valid() || !FIdle.Valid()) RaiseLastOSError();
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
  WaitForSingleObject(FThread->Finished(), INFINITE);
  FThread.reset();
  DeliverPending();
}

// The readiness event is set once more, so that what came meanwhile is taken at once.
void TMulticastListener::Resume() {
  if (FThread) return;
  FStopping = false;
  ResetEvent(FStop.Get());
  SetEvent(FReadable.Get());
  FThread = std::make_unique<TThread>([this] { Listen(); });
}

void TMulticastListener::HandOverQueued() {
  const ULONGLONG Until = GetTickCount64() + HandOverMs;
  for (TBinding& Binding : FBindings) {
    while (GetTickCount64() < Until && TakeOne(Binding.Socket))
      if (FFillingSize == MaxBatch) HandOverHere();
  }
  HandOverHere();
}

// Waits (on a readiness event rather than in select, which costs Wine several times as much)
// only when no datagram is queued. After the notice or a due wake-up the sockets are tried all
// the same, so that one that has gone shows.
void TMulticastListener::Listen() {
  FWakeAt = GetTickCount64();
  while (!FStopping) {
    const DWORD Ready = WaitForWork();
    const bool Notified = FParams.Notice && Ready == WAIT_OBJECT_0 + 2;
    if (Ready == WAIT_FAILED) {
      Retry(u"wait");
    } else if (ReceiveAll() && (Notified || GetTickCount64() >= FWakeAt)) {
      Wake(false);
    }
  }
}

// The stop and the notice come before the sockets, so that a steady stream does not keep them
// waiting; the end of a hand-over counts while the thread holds what is to follow it.
DWORD TMulticastListener::WaitForWork() {
  HANDLE Events[4] = {FStop.Get(), FReadable.Get()};
  DWORD Count = 2;
  if (FParams.Notice) Events[Count++] = FParams.Notice;
  if (FFillingSize > 0) Events[Count++] = FIdle.Get();
  return WaitForMultipleObjects(Count, Events, FALSE, WaitTime());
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

// Takes what Socket holds, passing it on whenever no hand-over is under way: the first
// datagram after a wait at once, what came during a hand-over as soon as it is done. A full
// batch waits for that. False when a receive failed; the receive that finds none re-arms the
// readiness event.
bool TMulticastListener::ReceiveQueued(TUdpSocket& Socket) {
  for (;;) {
    if (FFillingSize == MaxBatch) {
      const HANDLE Events[] = {FStop.Get(), FIdle.Get()};
      WaitForMultipleObjects(2, Events, FALSE, INFINITE);
    }
    if (FStopping) return true;
    if (FFillingSize > 0 && !FBusy) Post();
    if (!TakeOne(Socket)) break;
  }
  const int Error = WSAGetLastError();
  if (FFillingSize > 0 && !FBusy) Post();
  return Error == WSAEWOULDBLOCK;
}

// Takes the next datagram Socket holds into the batch; false when it holds none or the receive
// failed (WSAGetLastError tells which). A datagram too long comes without its bytes.
bool TMulticastListener::TakeOne(TUdpSocket& Socket) {
  sockaddr_in From;
  const bool Received = Socket.ReceiveFrom(FReceived, FParams.BufferSize, &From);
  if (!Received && WSAGetLastError() != WSAEMSGSIZE) return false;
  if (FFillingSize == FFilling.size()) FFilling.emplace_back();
  TDatagram& Next = FFilling[FFillingSize++];
  Next.Data.assign(FReceived.begin(), Received ? FReceived.end() : FReceived.begin());
  Next.From = From;
  Next.TooLong = !Received;
  return true;
}

// The filled batch becomes the one handed over; the other, done with, is filled next.
void TMulticastListener::PassOn() {
  std::swap(FFilling, FPassed);
  FPassedSize = std::exchange(FFillingSize, 0);
  FBusy = true;
  ResetEvent(FIdle.Get());
  FPending = true;
}

// A post that fails is tried again until it succeeds or the thread stops (Stop then hands over).
void TMulticastListener::Post() {
  PassOn();
  while (!FCalls.Post([this] { DeliverPending(); })) {
    DebugTrail(u"TMulticastListener: PostMessage: " + SysErrorMessage(GetLastError()));
    if (WaitForSingleObject(FStop.Get(), RetryPauseMs) == WAIT_OBJECT_0) return;
  }
}

void TMulticastListener::HandOverHere() {
  if (FFillingSize == 0) return;
  PassOn();
  DeliverPending();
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

// The hand-over passed on, unless the handler has taken it up already (a post that comes after
// Stop ran it, or a Stop inside the handler). It is done also when the handler raises.
void TMulticastListener::DeliverPending() {
  if (!FPending.exchange(false)) return;
  struct TDone {
    TMulticastListener& Listener;
    ~TDone() {
      Listener.FBusy = false;
      SetEvent(Listener.FIdle.Get());
    }
  } Done{*this};
  FParams.Handler(std::span<const TDatagram>(FPassed.data(), FPassedSize));
}
