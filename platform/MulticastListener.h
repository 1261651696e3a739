#pragma once
// Listens to a multicast group on one socket per binding, with one thread for all of them,
// and hands what arrives synchronously to the thread that created the listener: the first
// datagram after a wait at once, then every datagram the sockets hold together, in arrival
// order, in one call of the handler, which runs there (inside its message loop) while the
// listening thread waits for it.
// The thread sleeps until a datagram, its stop, its owner's notice or the wake-up its owner
// asked for. Listening lasts from construction to Stop (and again from Resume) or destruction:
// a failed wait or receive leaves a debug trail line and is tried again after a pause.
#include <winsock2.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/Handle.h"
#include "platform/MainThreadCalls.h"
#include "platform/Socket.h"
#include "platform/Thread.h"
#include "support/Bytes.h"

// One datagram received, and who sent it. One longer than the buffer comes without its bytes.
struct TDatagram {
  TBytes Data;
  sockaddr_in From;
  bool TooLong = false;
};

class TMulticastListener {
public:
  // The datagrams of one hand-over, oldest first; never empty.
  using TDatagramHandler = std::function<void(std::span<const TDatagram> Datagrams)>;

  struct TParams {
    std::vector<in_addr> Bindings;  // each bound with Port and joined to Group on that address
    in_addr Group;
    unsigned short Port;
    std::size_t BufferSize;  // longer datagrams are dropped, handed over as TooLong
    int SocketBufferSize;    // what the system keeps of datagrams not yet received
    TDatagramHandler Handler;
    // May be empty. Runs on the listening thread when it starts, when Notice is set, with
    // Failed true after each failed wait or receive once the pause is over, and when the delay
    // it returned last is over (also while datagrams keep coming). Returns that delay in
    // milliseconds; INFINITE: only for the notice or a failure.
    std::function<DWORD(bool Failed)> OnWake;
    // May be null: an event the thread waits on beside the sockets (OnWake resets it).
    HANDLE Notice = nullptr;
  };

  // Raises ESocketError when a socket cannot be opened, bound or joined; the system's error
  // when the thread cannot start.
  explicit TMulticastListener(TParams Params);
  TMulticastListener(const TMulticastListener&) = delete;
  TMulticastListener& operator=(const TMulticastListener&) = delete;
  // Stops the thread and waits for it while serving its hand-offs, then leaves and closes.
  ~TMulticastListener();

  // Stops the thread, waiting for it while serving its hand-offs. The sockets stay bound and
  // joined until destruction, so that a successor can join before they leave; what they
  // receive meanwhile waits for HandOverQueued or Resume.
  void Stop();
  // After Stop: listens again with the same sockets, what they hold first.
  void Resume();
  // After Stop, on the creating thread: hands every datagram queued on the sockets to the
  // handler, for at most about a second.
  void HandOverQueued();

private:
  struct TBinding {
    TUdpSocket Socket;
    in_addr Interface;
  };

  void Listen();
  DWORD WaitTime() const;
  bool ReceiveAll();
  bool ReceiveQueued(TUdpSocket& Socket);
  bool TakeQueued(TUdpSocket& Socket, ULONGLONG Until, std::size_t Limit);
  void HandOver();
  void Retry(const char16_t* Call);
  void Wake(bool Failed);

  TParams FParams;
  std::vector<TBinding> FBindings;
  TUniqueHandle FReadable;  // set by the system when a datagram is queued on one of the sockets
  TUniqueHandle FStop;      // set to end the thread's wait
  // The listening thread's, or the creating one's once it stopped: the batch (its first
  // FBatchSize entries; the others keep their buffers for the next) and the receive buffer.
  std::vector<TDatagram> FBatch;
  std::size_t FBatchSize = 0;
  TBytes FReceived;
  ULONGLONG FWakeAt = 0;  // listening thread only: when OnWake is due again
  std::atomic<bool> FStopping{false};
  TMainThreadCalls FCalls;
  std::unique_ptr<TThread> FThread;
};
