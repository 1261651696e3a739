#include "transport/win/CVUDPSender.h"

#include "platform/Socket.h"
#include "transport/Datagram.h"
#include "transport/MulticastEndpoint.h"

struct TCVUDPSender::TImpl {
  TWinsockSession Winsock;
  TUdpSocket Socket;

  // The socket counts as open once it exists, even when a later step fails.
  void Open() {
    Socket = TUdpSocket::Create();
    Socket.Bind(AnyAddress(), 0);
    Socket.JoinGroup(ParseAddress(CVGroup), AnyAddress());
    Socket.SetOption(IPPROTO_IP, IP_MULTICAST_TTL, CVTimeToLive);
    Socket.SetOption(IPPROTO_IP, IP_MULTICAST_LOOP, 1);
  }
};

TCVUDPSender::TCVUDPSender() : FImpl(std::make_unique<TImpl>()) {}

TCVUDPSender::~TCVUDPSender() {
  if (FImpl->Socket.Valid()) FImpl->Socket.LeaveGroup(ParseAddress(CVGroup), AnyAddress());
}

void TCVUDPSender::Send(const std::u16string& Text) {
  if (!FImpl->Socket.Valid()) FImpl->Open();
  const TBytes Data = BuildDatagram(Text);
  if (Data.size() > CVMaxSendSize) RaisePackageSizeTooBig();
  FImpl->Socket.SendTo(Data, ParseAddress(CVGroup), CVPort);
}

bool IsBriefNetworkFailure(const std::exception& E) {
  const auto* Socket = dynamic_cast<const ESocketError*>(&E);
  if (!Socket) return false;
  switch (Socket->ErrorCode()) {
    case WSAENETUNREACH:
    case WSAENETDOWN:
    case WSAEHOSTUNREACH:
    case WSAEADDRNOTAVAIL:
      return true;
  }
  return false;
}
