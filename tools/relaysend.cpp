// relaysend: the sending half of a bare relay, the yardstick of the benchmark. One thread, the
// hops and nothing more: it owns the mailslot "\\.\mailslot\NAME", reads each message and sends
// it behind the 7-byte header with one sendto to 224.0.0.1:PORT (time-to-live 1). The bytes pass
// unconverted.
//
//   relaysend NAME PORT
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

constexpr DWORD MaxMessageSize = 65535;
constexpr int HeaderSize = 7;
char Buffer[HeaderSize + MaxMessageSize] = {0x02, 'C', 'V', 'X', 'M', 'L', 0x02};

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
  inet_pton(AF_INET, "224.0.0.1", &Group.sin_addr);
  for (;;) {
    DWORD Count = 0;
    if (ReadFile(MailSlot, Buffer + HeaderSize, MaxMessageSize, &Count, nullptr))
      sendto(Socket, Buffer, HeaderSize + static_cast<int>(Count), 0, reinterpret_cast<const sockaddr*>(&Group),
             sizeof Group);
  }
}
