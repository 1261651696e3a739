#pragma once
// Windows sockets: start-up, an owned UDP socket, and the one place where socket errors
// become exceptions with their fixed texts.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstddef>
#include <string>

#include "support/Bytes.h"
#include "support/Exception.h"

// A socket call failed; ErrorCode is the Winsock error number (0 where there is none).
class ESocketError : public Exception {
public:
  ESocketError(int ErrorCode, std::u16string Message) : Exception(std::move(Message)), FErrorCode(ErrorCode) {}
  int ErrorCode() const noexcept { return FErrorCode; }

private:
  int FErrorCode;
};

// "Socket Error # <n>", a line break and the system's description of ErrorCode.
[[noreturn]] void RaiseSocketError(int ErrorCode);
// "Package Size Too Big.": the datagram does not fit one IPv4 UDP datagram.
[[noreturn]] void RaisePackageSizeTooBig();

// Keeps Winsock started for as long as it lives.
class TWinsockSession {
public:
  TWinsockSession();
  TWinsockSession(const TWinsockSession&) = delete;
  TWinsockSession& operator=(const TWinsockSession&) = delete;
  ~TWinsockSession();
};

// An IPv4 address with a port.
sockaddr_in SocketAddress(in_addr Address, unsigned short Port);
in_addr AnyAddress();
in_addr ParseAddress(const char* Text);

// One IPv4 UDP socket, closed once by its owner; moves, never copies. Child processes do not
// inherit it.
class TUdpSocket {
public:
  TUdpSocket() = default;
  TUdpSocket(TUdpSocket&& Other) noexcept;
  TUdpSocket& operator=(TUdpSocket&& Other) noexcept;
  TUdpSocket(const TUdpSocket&) = delete;
  TUdpSocket& operator=(const TUdpSocket&) = delete;
  ~TUdpSocket();

  static TUdpSocket Create();

  bool Valid() const { return FSocket != INVALID_SOCKET; }
  SOCKET Get() const { return FSocket; }
  void Close();

  void SetOption(int Level, int Name, int Value);
  // Fails with "Could not bind socket. ..." when another socket holds the address.
  void Bind(in_addr Address, unsigned short Port);
  void JoinGroup(in_addr Group, in_addr Interface);
  // Errors are ignored: the socket is about to close.
  void LeaveGroup(in_addr Group, in_addr Interface) noexcept;
  // The whole datagram in one call, or an error.
  void SendTo(const TBytes& Data, in_addr Address, unsigned short Port);
  // One datagram of at most BufferSize bytes into Data, its sender into From where given;
  // false when the receive failed (a longer datagram among others, whose sender From still
  // gets), which drops that datagram.
  bool ReceiveFrom(TBytes& Data, std::size_t BufferSize, sockaddr_in* From = nullptr);

private:
  explicit TUdpSocket(SOCKET Socket) : FSocket(Socket) {}
  SOCKET FSocket = INVALID_SOCKET;
};
