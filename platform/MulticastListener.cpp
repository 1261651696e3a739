#include "platform/MulticastListener.h"

#include "platform/DebugTrail.h"
#include "platform/SocketErrorText.h"

namespace {

constexpr UINT WM_DATAGRAM = WM_APP + 1;
constexpr long ReadyWaitSeconds = 1;
constexpr DWORD RetryPauseMs = 1000;

TUdpSocket OpenSocket(in_addr Address, unsigned short Port, in_addr Group) {
  TUdpSocket Socket = TUdpSocket::Create();
  Socket.SetOption(SOL_SOCKET, SO_REUSEADDR, 0);
  Socket.Bind(Address, Port);
  Socket.JoinGroup(Group, Address);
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
      FWindow([this](UINT Msg, WPARAM, LPARAM LParam, LRESULT&) { return HandleMessage(Msg, LParam); }) {
  for (const in_addr Address : FParams.Bindings)
    FBindings.push_back({OpenSocket(Address, FParams.Port, FParams.Group), Address});
  FThread = std::make_unique<TThread>([this] { Listen(); });
}

TMulticastListener::~TMulticastListener() {
  FStopping = true;
  WaitServingSentMessages(FThread->Finished());
  FThread.reset();
  for (TBinding& Binding : FBindings) {
    Binding.Socket.LeaveGroup(FParams.Group, Binding.Interface);
    Binding.Socket.Close();
  }
}

void TMulticastListener::Listen() {
  while (!FStopping) {
    fd_set Readable;
    FD_ZERO(&Readable);
    for (const TBinding& Binding : FBindings) FD_SET(Binding.Socket.Get(), &Readable);
    timeval Timeout = {ReadyWaitSeconds, 0};
    const int Ready = select(0, &Readable, nullptr, nullptr, &Timeout);
    if (Ready == SOCKET_ERROR) {
      Retry(u"select");
    } else if (Ready == 0) {
      Wake(false);
    } else {
      for (TBinding& Binding : FBindings)
        if (!FStopping && FD_ISSET(Binding.Socket.Get(), &Readable) && !ReceiveOne(Binding.Socket)) Retry(u"recvfrom");
    }
  }
}

// False when the receive failed; a datagram too long is dropped on purpose.
bool TMulticastListener::ReceiveOne(TUdpSocket& Socket) {
  TBytes Data;
  if (!Socket.ReceiveFrom(Data, FParams.BufferSize)) return WSAGetLastError() == WSAEMSGSIZE;
  SendMessageW(FWindow.Handle(), WM_DATAGRAM, 0, reinterpret_cast<LPARAM>(&Data));
  return true;
}

// A failed call: a trail line and a pause, then the owner hears of it and the loop tries again.
void TMulticastListener::Retry(const char16_t* Call) {
  DebugTrail(u"TMulticastListener: " + std::u16string(Call) + u": " + SocketErrorText(WSAGetLastError()));
  Sleep(RetryPauseMs);
  Wake(true);
}

void TMulticastListener::Wake(bool Failed) {
  if (FParams.OnWake && !FStopping) FParams.OnWake(Failed);
}

bool TMulticastListener::HandleMessage(UINT Msg, LPARAM LParam) {
  if (Msg != WM_DATAGRAM) return false;
  FParams.Handler(*reinterpret_cast<const TBytes*>(LParam));
  return true;
}
