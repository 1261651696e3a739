#pragma once
// The Windows side of lanpeer.py: the other PC, reached by TCP at CV_PEER (address:port).
#include <optional>
#include <string>

#include "platform/Socket.h"
#include "support/Bytes.h"

struct THeardDatagram {
  int TimeToLive;
  TBytes Data;
};

class TLanPeer {
public:
  TLanPeer();
  TLanPeer(const TLanPeer&) = delete;
  TLanPeer& operator=(const TLanPeer&) = delete;
  ~TLanPeer() { closesocket(FSocket); }

  void Drain();
  // The oldest datagram the peer heard and has not reported yet.
  std::optional<THeardDatagram> Next(int TimeoutMs);
  // The peer multicasts Data to the group.
  void Multicast(const TBytes& Data);
  void Route(int Host, bool On);

private:
  std::string Request(const std::string& Line);

  TWinsockSession FWinsock;
  SOCKET FSocket = INVALID_SOCKET;
};

TLanPeer& Peer();
