#include "probe/win/GroupSocket.h"

#include <ws2tcpip.h>

namespace {

constexpr std::size_t LargestDatagram = 65536;

LPFN_WSARECVMSG RecvMsgOf(SOCKET Socket) {
  GUID Id = WSAID_WSARECVMSG;
  LPFN_WSARECVMSG Function = nullptr;
  DWORD Size = 0;
  if (WSAIoctl(Socket, SIO_GET_EXTENSION_FUNCTION_POINTER, &Id, sizeof Id, &Function, sizeof Function, &Size, nullptr,
               nullptr) == SOCKET_ERROR)
    RaiseSocketError(WSAGetLastError());
  return Function;
}

void ReadControl(WSAMSG& Message, TGroupSocket::TDatagram& Datagram) {
  for (WSACMSGHDR* Header = WSA_CMSG_FIRSTHDR(&Message); Header; Header = WSA_CMSG_NXTHDR(&Message, Header)) {
    if (Header->cmsg_level != IPPROTO_IP) continue;
    if (Header->cmsg_type == IP_PKTINFO)
      Datagram.InterfaceIndex = reinterpret_cast<const IN_PKTINFO*>(WSA_CMSG_DATA(Header))->ipi_ifindex;
    else if (Header->cmsg_type == IP_TTL)
      Datagram.TimeToLive = *reinterpret_cast<const int*>(WSA_CMSG_DATA(Header));
  }
}

}  // namespace

TGroupSocket::TGroupSocket(in_addr Group, unsigned short Port) : FSocket(TUdpSocket::Create()), FGroup(Group) {
  FSocket.SetOption(SOL_SOCKET, SO_REUSEADDR, 0);
  FSocket.Bind(AnyAddress(), Port);
  FSocket.SetOption(IPPROTO_IP, IP_PKTINFO, 1);
  // Older systems lack IP_RECVTTL: the time-to-live then stays unknown.
  const int On = 1;
  setsockopt(FSocket.Get(), IPPROTO_IP, IP_RECVTTL, reinterpret_cast<const char*>(&On), sizeof On);
  FRecvMsg = RecvMsgOf(FSocket.Get());
}

TGroupSocket::~TGroupSocket() {
  for (const in_addr Interface : FJoined) FSocket.LeaveGroup(FGroup, Interface);
}

void TGroupSocket::Join(in_addr Interface) {
  FSocket.JoinGroup(FGroup, Interface);
  FJoined.push_back(Interface);
}

bool TGroupSocket::Receive(TDatagram& Datagram, unsigned Milliseconds) {
  fd_set Readable;
  FD_ZERO(&Readable);
  FD_SET(FSocket.Get(), &Readable);
  timeval Timeout = {static_cast<long>(Milliseconds / 1000), static_cast<long>(Milliseconds % 1000 * 1000)};
  const int Ready = select(0, &Readable, nullptr, nullptr, &Timeout);
  if (Ready == SOCKET_ERROR) RaiseSocketError(WSAGetLastError());
  if (Ready == 0) return false;
  Datagram = {TBytes(LargestDatagram), {}, 0, std::nullopt};
  alignas(WSACMSGHDR) char Control[128];
  WSABUF Buffer = {static_cast<ULONG>(Datagram.Data.size()), reinterpret_cast<char*>(Datagram.Data.data())};
  WSAMSG Message = {};
  Message.name = reinterpret_cast<sockaddr*>(&Datagram.From);
  Message.namelen = sizeof Datagram.From;
  Message.lpBuffers = &Buffer;
  Message.dwBufferCount = 1;
  Message.Control = {sizeof Control, Control};
  DWORD Received = 0;
  if (FRecvMsg(FSocket.Get(), &Message, &Received, nullptr, nullptr) == SOCKET_ERROR)
    RaiseSocketError(WSAGetLastError());
  Datagram.Data.resize(Received);
  ReadControl(Message, Datagram);
  return true;
}
