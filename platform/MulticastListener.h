#pragma once
// Listens to a multicast group on one socket per binding, with one thread for all of them,
// and hands each datagram synchronously to the thread that created the listener: the
// handler runs there (inside its message loop) while the listening thread waits for it.
// The thread takes every datagram that is queued before it waits again. Listening lasts from
// construction to Stop or destruction: a failed wait or receive leaves a debug trail line and
// is tried again after a pause.
#include <winsock2.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

#include <memory>

#include "platform/Handle.h"
#include "platform/Socket.h"
#include "platform/Thread.h"
#include "platform/Window.h"
#include "support/Bytes.h"

// One datagram received, and who sent it.
struct TDatagram {
  TBytes Data;
  sockaddr_in From;
};

class TMulticastListener {
public:
  using TDatagramHandler = std::function<void(const TDatagram& Datagram)>;

  struct TParams {
    std::vector<in_addr> Bindings;  // each bound with Port and joined to Group on that address
    in_addr Group;
    unsigned short Port;
    std::size_t BufferSize;  // longer datagrams are dropped
    int SocketBufferSize;    // what the system keeps of datagrams not yet received
    TDatagramHandler Handler;
    // May be empty. Runs on the listening thread about once a second whatever the traffic,
    // at once when Notice is set, and with Failed true after each failed wait or receive,
    // once the pause is over.
    std::function<void(bool Failed)> OnWake;
    // May be null: an event the thread waits on beside the sockets (OnWake resets it).
    HANDLE Notice = nullptr;
  };

  // Raises ESocketError when a socket cannot be opened, bound or joined.
  explicit TMulticastListener(TParams Params);
  TMulticastListener(const TMulticastListener&) = delete;
  TMulticastListener& operator=(const TMulticastListener&) = delete;
  // Stops the thread and waits for it while serving its hand-offs, then leaves and closes.
  ~TMulticastListener();

  // Stops the thread, waiting for it while serving its hand-offs. The sockets stay bound and
  // joined until destruction, so that a successor can join before they leave; what they
  // receive meanwhile waits for HandOverQueued.
  void Stop();
  // After Stop, on the creating thread: hands every datagram queued on the sockets to the
  // handler, for at most about a second.
  void HandOverQueued();

private:
  struct TBinding {
    TUdpSocket Socket;
    in_addr Interface;
  };

  void Listen();
  void WakeWhenDue(DWORD Ready);
  bool ReceiveAll();
  bool ReceiveQueued(TUdpSocket& Socket);
  void Retry(const char16_t* Call);
  void Wake(bool Failed);
  bool HandleMessage(UINT Msg, LPARAM LParam);

  TParams FParams;
  std::vector<TBinding> FBindings;
  TUniqueHandle FReadable;  // set by the system when a datagram is queued on one of the sockets
  TUniqueHandle FStop;      // set to end the thread's wait
  TDatagram FDatagram;      // listening thread, or the creating one once it stopped
  ULONGLONG FWoken = 0;     // listening thread only: when OnWake last ran
  std::atomic<bool> FStopping{false};
  TUtilWindow FWindow;
  std::unique_ptr<TThread> FThread;
};
