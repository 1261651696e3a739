#include "platform/Socket.h"

#include <utility>

#include "platform/SocketErrorText.h"
#include "support/Utf8.h"

void RaiseSocketError(int ErrorCode) {
  throw ESocketError(
      ErrorCode, AsciiToUnicode("Socket Error # " + std::to_string(ErrorCode) + "\r\n") + SocketErrorText(ErrorCode));
}

void RaisePackageSizeTooBig() { throw ESocketError(WSAEMSGSIZE, u"Package Size Too Big."); }

namespace {

[[noreturn]] void RaiseNotAllBytesSent() { throw ESocketError(0, u"Not all bytes sent."); }

[[noreturn]] void RaiseBindError(int ErrorCode) {
  if (ErrorCode == WSAEADDRINUSE)
    throw ESocketError(ErrorCode, u"Could not bind socket. Address and port are already in use.");
  RaiseSocketError(ErrorCode);
}

void Check(int Result) {
  if (Result == SOCKET_ERROR) RaiseSocketError(WSAGetLastError());
}

ip_mreq Membership(in_addr Group, in_addr Interface) {
  ip_mreq Request = {};
  Request.imr_multiaddr = Group;
  Request.imr_interface = Interface;
  return Request;
}

}  // namespace

TWinsockSession::TWinsockSession() {
  WSADATA Data;
  if (const int Error = WSAStartup(MAKEWORD(2, 2), &Data)) RaiseSocketError(Error);
}

TWinsockSession::~TWinsockSession() { WSACleanup(); }

sockaddr_in SocketAddress(in_addr Address, unsigned short Port) {
  sockaddr_in Result = {};
  Result.sin_family = AF_INET;
  Result.sin_addr = Address;
  Result.sin_port = htons(Port);
  return Result;
}

in_addr AnyAddress() {
  in_addr Result = {};
  Result.s_addr = htonl(INADDR_ANY);
  return Result;
}

in_addr ParseAddress(const char* Text) {
  in_addr Result = {};
  if (inet_pton(AF_INET, Text, &Result) != 1) RaiseSocketError(WSAEINVAL);
  return Result;
}

TUdpSocket::TUdpSocket(TUdpSocket&& Other) noexcept : FSocket(std::exchange(Other.FSocket, INVALID_SOCKET)) {}

TUdpSocket& TUdpSocket::operator=(TUdpSocket&& Other) noexcept {
  if (this != &Other) {
    Close();
    FSocket = std::exchange(Other.FSocket, INVALID_SOCKET);
  }
  return *this;
}

TUdpSocket::~TUdpSocket() { Close(); }

TUdpSocket TUdpSocket::Create() {
  SOCKET Socket =
      WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  // Systems before Windows 7 SP1 refuse the flag: the handle is made private afterwards there.
  if (Socket == INVALID_SOCKET && WSAGetLastError() == WSAEINVAL) {
    Socket = WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_OVERLAPPED);
    if (Socket != INVALID_SOCKET) SetHandleInformation(reinterpret_cast<HANDLE>(Socket), HANDLE_FLAG_INHERIT, 0);
  }
  if (Socket == INVALID_SOCKET) RaiseSocketError(WSAGetLastError());
  return TUdpSocket(Socket);
}

void TUdpSocket::Close() {
  if (Valid()) closesocket(std::exchange(FSocket, INVALID_SOCKET));
}

void TUdpSocket::SetOption(int Level, int Name, int Value) {
  Check(setsockopt(FSocket, Level, Name, reinterpret_cast<const char*>(&Value), sizeof(Value)));
}

void TUdpSocket::Bind(in_addr Address, unsigned short Port) {
  const sockaddr_in Local = SocketAddress(Address, Port);
  if (bind(FSocket, reinterpret_cast<const sockaddr*>(&Local), sizeof(Local)) == SOCKET_ERROR)
    RaiseBindError(WSAGetLastError());
}

void TUdpSocket::JoinGroup(in_addr Group, in_addr Interface) {
  const ip_mreq Request = Membership(Group, Interface);
  Check(setsockopt(FSocket, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&Request), sizeof(Request)));
}

void TUdpSocket::LeaveGroup(in_addr Group, in_addr Interface) noexcept {
  const ip_mreq Request = Membership(Group, Interface);
  setsockopt(FSocket, IPPROTO_IP, IP_DROP_MEMBERSHIP, reinterpret_cast<const char*>(&Request), sizeof(Request));
}

void TUdpSocket::SendTo(const TBytes& Data, in_addr Address, unsigned short Port) {
  const sockaddr_in Remote = SocketAddress(Address, Port);
  const int Sent = sendto(FSocket, reinterpret_cast<const char*>(Data.data()), static_cast<int>(Data.size()), 0,
                          reinterpret_cast<const sockaddr*>(&Remote), sizeof(Remote));
  if (Sent == SOCKET_ERROR) {
    const int Error = WSAGetLastError();
    if (Error == WSAEMSGSIZE) RaisePackageSizeTooBig();
    RaiseSocketError(Error);
  }
  if (static_cast<std::size_t>(Sent) != Data.size()) RaiseNotAllBytesSent();
}

bool TUdpSocket::ReceiveFrom(TBytes& Data, std::size_t BufferSize, sockaddr_in* From) {
  Data.resize(BufferSize);
  sockaddr_in Sender = {};
  int SenderLength = sizeof(Sender);
  const int Received = recvfrom(FSocket, reinterpret_cast<char*>(Data.data()), static_cast<int>(BufferSize), 0,
                                reinterpret_cast<sockaddr*>(&Sender), &SenderLength);
  if (From) *From = Sender;
  if (Received == SOCKET_ERROR) return false;
  Data.resize(static_cast<std::size_t>(Received));
  return true;
}
