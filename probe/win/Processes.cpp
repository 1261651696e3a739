#include "probe/win/Processes.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <tlhelp32.h>

#include <algorithm>

#include "platform/Handle.h"
#include "platform/SystemError.h"
#include "support/Utf8.h"
#include "support/win/CodePage.h"

namespace {

std::vector<unsigned char> UdpTable() {
  std::vector<unsigned char> Buffer;
  DWORD Size = 0;
  DWORD Result;
  do {
    Buffer.resize(Size);
    Result = GetExtendedUdpTable(Buffer.data(), &Size, FALSE, AF_INET, UDP_TABLE_OWNER_PID, 0);
  } while (Result == ERROR_INSUFFICIENT_BUFFER);
  if (Result != NO_ERROR) RaiseOSError(Result);
  return Buffer;
}

std::string AddressText(DWORD Address) {
  in_addr Value = {};
  Value.s_addr = Address;
  char Text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &Value, Text, sizeof Text);
  return Text;
}

}  // namespace

std::vector<TProcess> RunningProcesses() {
  const TUniqueHandle Snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!Snapshot.Valid()) RaiseLastOSError();
  std::vector<TProcess> List;
  PROCESSENTRY32W Entry = {};
  Entry.dwSize = sizeof Entry;
  for (BOOL More = Process32FirstW(Snapshot.Get(), &Entry); More; More = Process32NextW(Snapshot.Get(), &Entry))
    List.push_back({Entry.th32ProcessID, FromWide(Entry.szExeFile)});
  return List;
}

std::vector<TProcess> ProcessesNamed(const std::vector<TProcess>& Processes, const std::u16string& Name) {
  std::vector<TProcess> Found;
  std::copy_if(Processes.begin(), Processes.end(), std::back_inserter(Found),
               [&](const TProcess& Process) { return IsProgram(Process, Name); });
  return Found;
}

std::vector<TPortHolder> UdpPortHolders(unsigned short Port) {
  const std::vector<unsigned char> Buffer = UdpTable();
  const std::vector<TProcess> Processes = RunningProcesses();
  std::vector<TPortHolder> Holders;
  if (Buffer.empty()) return Holders;
  const auto* Table = reinterpret_cast<const MIB_UDPTABLE_OWNER_PID*>(Buffer.data());
  for (DWORD I = 0; I < Table->dwNumEntries; ++I) {
    const MIB_UDPROW_OWNER_PID& Row = Table->table[I];
    if (ntohs(static_cast<u_short>(Row.dwLocalPort)) != Port) continue;
    const auto Process = std::find_if(Processes.begin(), Processes.end(),
                                      [&](const TProcess& Candidate) { return Candidate.Pid == Row.dwOwningPid; });
    Holders.push_back(
        {AddressText(Row.dwLocalAddr), Process != Processes.end() ? *Process : TProcess{Row.dwOwningPid, {}}});
  }
  return Holders;
}
