// relayrecv: the receiving half of a bare relay, the yardstick of the benchmark. One thread, the
// hops and nothing more: a socket bound to ADDRESS:PORT with a receive buffer of RCVBUF bytes,
// joined to the texts' group on ADDRESS; each datagram of at most 8192 bytes that begins with
// the texts' header is written, without the header, as one message into "\\.\mailslot\NAME"
// (opened on first use, opened anew once when a write fails).
//
//   relayrecv ADDRESS PORT NAME RCVBUF
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "transport/MulticastEndpoint.h"

namespace {

constexpr int HeaderSize = CVHeaderSize;
char Buffer[8192];

HANDLE OpenMailSlot(const std::wstring& Path) {
  return CreateFileW(Path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool Write(HANDLE MailSlot, const char* Bytes, DWORD Count) {
  DWORD Written = 0;
  return MailSlot != INVALID_HANDLE_VALUE && WriteFile(MailSlot, Bytes, Count, &Written, nullptr);
}

}  // namespace

int wmain(int Argc, wchar_t** Argv) {
  if (Argc != 5) return 2;
  WSADATA Data;
  if (WSAStartup(MAKEWORD(2, 2), &Data)) return 1;
  sockaddr_in Local = {};
  Local.sin_family = AF_INET;
  Local.sin_port = htons(static_cast<u_short>(std::wcstoul(Argv[2], nullptr, 10)));
  ip_mreq Membership = {};
  if (InetPtonW(AF_INET, Argv[1], &Local.sin_addr) != 1) return 2;
  Membership.imr_interface = Local.sin_addr;
  inet_pton(AF_INET, CVGroup, &Membership.imr_multiaddr);
  const int ReceiveBuffer = static_cast<int>(std::wcstoul(Argv[4], nullptr, 10));
  const SOCKET Socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (Socket == INVALID_SOCKET ||
      setsockopt(Socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&ReceiveBuffer), sizeof ReceiveBuffer) ||
      bind(Socket, reinterpret_cast<const sockaddr*>(&Local), sizeof Local) ||
      setsockopt(Socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&Membership), sizeof Membership))
    return 1;
  const std::wstring Path = std::wstring(L"\\\\.\\mailslot\\") + Argv[3];
  HANDLE MailSlot = INVALID_HANDLE_VALUE;
  for (;;) {
    const int Received = recvfrom(Socket, Buffer, sizeof Buffer, 0, nullptr, nullptr);
    if (Received < HeaderSize || std::memcmp(Buffer, CVHeader.data(), HeaderSize) != 0) continue;
    const DWORD Count = static_cast<DWORD>(Received - HeaderSize);
    if (MailSlot == INVALID_HANDLE_VALUE) MailSlot = OpenMailSlot(Path);
    if (Write(MailSlot, Buffer + HeaderSize, Count)) continue;
    if (MailSlot != INVALID_HANDLE_VALUE) CloseHandle(MailSlot);
    MailSlot = OpenMailSlot(Path);
    Write(MailSlot, Buffer + HeaderSize, Count);
  }
}
