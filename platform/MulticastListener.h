#pragma once
// Listens to a multicast group on one socket per binding, with one thread for all of them,
// and hands what arrives to the thread that created the listener, where the handler runs
// inside its message loop: one hand-over at a time, in arrival order. The first datagram after
// a wait goes over at once; while the handler runs, the listening thread goes on receiving,
// and what it took meanwhile goes over together in the next call (at most 256 at a time).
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
  // Stops as Stop does, then leaves and closes.
  ~TMulticastListener();

  // Stops the thread and runs the hand-over it had passed on, if the handler has not run it
  // yet. The sockets stay bound and joined until destruction, so that a successor can join
  // before they leave; what the thread had taken since and what they receive meanwhile waits
  // for HandOverQueued or Resume.
  void Stop();
  // After Stop: listens again with the same sockets, what the thread had taken first.
  void Resume();
  // After Stop, on the creating thread and not inside the handler: hands what the thread had
  // taken and every datagram queued on the sockets to the handler, for at most about a second.
  void HandOverQueued();

private:
  struct TBinding {
    TUdpSocket Socket;
    in_addr Interface;
  };

  void Listen();
  DWORD WaitForWork();
  DWORD WaitTime() const;
  bool ReceiveAll();
  bool ReceiveQueued(TUdpSocket& Socket);
  bool TakeOne(TUdpSocket& Socket);
  void PassOn();
  void Post();
  void HandOverHere();
  void Retry(const char16_t* Call);
  void Wake(bool Failed);
  void DeliverPending();

  TParams FParams;
  std::vector<TBinding> FBindings;
  TUniqueHandle FReadable;  // set by the system when a datagram is queued on one of the sockets
  TUniqueHandle FStop;      // set to end the thread's wait
  TUniqueHandle FIdle;      // set while no hand-over is passed on and not yet done
  // Two batches: the one being filled (the listening thread's, or the creating one's once it
  // stopped) and the one passed on to the handler. Their first ...Size entries count; the
  // others keep their buffers for the next.
  std::vector<TDatagram> FFilling;
  std::size_t FFillingSize = 0;
  std::vector<TDatagram> FPassed;
  std::size_t FPassedSize = 0;
  std::atomic<bool> FBusy{false};    // a hand-over is passed on and not yet done
  std::atomic<bool> FPending{false};  // passed on, and the handler has not taken it up yet
  TBytes FReceived;
  ULONGLONG FWakeAt = 0;  // listening thread only: when OnWake is due again
  std::atomic<bool> FStopping{false};
  TMainThreadCalls FCalls;
  std::unique_ptr<TThread> FThread;
};
