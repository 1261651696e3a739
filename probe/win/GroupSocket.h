#pragma once
// A socket on the group's port, bound to any address (so it can sit beside a socket bound to
// one address, where the system allows), that tells for each datagram the adapter it arrived
// on, its source and, where the system reports it, its time-to-live.
#include <winsock2.h>
#include <mswsock.h>

#include <optional>
#include <vector>

#include "platform/Socket.h"
#include "support/Bytes.h"

class TGroupSocket {
public:
  struct TDatagram {
    TBytes Data;
    sockaddr_in From;
    unsigned long InterfaceIndex;  // 0 where the system does not tell
    std::optional<int> TimeToLive;
  };

  // Raises ESocketError: WSAEADDRINUSE or WSAEACCES when another socket holds the port.
  TGroupSocket(in_addr Group, unsigned short Port);
  TGroupSocket(const TGroupSocket&) = delete;
  TGroupSocket& operator=(const TGroupSocket&) = delete;
  // Leaves every group joined.
  ~TGroupSocket();

  // Joins the group on the adapter with this address. Raises ESocketError.
  void Join(in_addr Interface);
  // Waits up to Milliseconds for one datagram; false when none came. Raises ESocketError.
  bool Receive(TDatagram& Datagram, unsigned Milliseconds);

private:
  TUdpSocket FSocket;
  in_addr FGroup;
  LPFN_WSARECVMSG FRecvMsg = nullptr;
  std::vector<in_addr> FJoined;
};
