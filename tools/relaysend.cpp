// relaysend: the sending half of a bare relay, the yardstick of the benchmark. One thread, the
// hops and nothing more: it owns the mailslot "\\.\mailslot\NAME", reads each message and sends
// it behind the texts' header with one sendto to their group, port PORT (time-to-live 1). The
// bytes pass unconverted.
//
//   relaysend NAME PORT
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <array>
#include <cwchar>
#include <string>

#include "transport/MulticastEndpoint.h"

namespace {

constexpr DWORD MaxMessageSize = 65535;
constexpr int HeaderSize = CVHeaderSize;
using TBuffer = std::array<char, HeaderSize + MaxMessageSize>;
// The header stays in front; each message is read behind it.
constinit TBuffer Buffer = [] {
  TBuffer Initial{};
  CVHeader.copy(Initial.data(), HeaderSize);
  return Initial;
}();

}  // namespace

int wmain(int Argc, wchar_t** Argv) {
  if (Argc != 3) return 2;
  WSADATA Data;
  if (WSAStartup(MAKEWORD(2, 2), &Data)) return 1;
  const std::wstring Path = std::wstring(L"\\\\.\\mailslot\\") + Argv[1];
  const HANDLE MailSlot = CreateMailslotW(Path.c_str(), MaxMessageSize, MAILSLOT_WAIT_FOREVER, nullptr);
  const SOCKET Socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  const DWORD TimeToLive = 1;
  if (MailSlot == INVALID_HANDLE_VALUE || Socket == INVALID_SOCKET ||
      setsockopt(Socket, IPPROTO_IP, IP_MULTICAST_TTL, reinterpret_cast<const char*>(&TimeToLive), sizeof TimeToLive))
    return 1;
  sockaddr_in Group = {};
  Group.sin_family = AF_INET;
  Group.sin_port = htons(static_cast<u_short>(std::wcstoul(Argv[2], nullptr, 10)));
  inet_pton(AF_INET, CVGroup, &Group.sin_addr);
  for (;;) {
    DWORD Count = 0;
    if (ReadFile(MailSlot, Buffer.data() + HeaderSize, MaxMessageSize, &Count, nullptr))
      sendto(Socket, Buffer.data(), HeaderSize + static_cast<int>(Count), 0, reinterpret_cast<const sockaddr*>(&Group),
             sizeof Group);
  }
}
