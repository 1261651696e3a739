#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>

#include "probe/ArrivalLine.h"
#include "probe/ExitCode.h"
#include "probe/ListenSummary.h"
#include "probe/win/Commands.h"
#include "probe/win/Console.h"
#include "probe/win/EchopointBinding.h"
#include "probe/win/GroupSocket.h"
#include "probe/win/Processes.h"
#include "support/Utf8.h"
#include "transport/MulticastEndpoint.h"

namespace {

constexpr unsigned ReceiveSliceMs = 250;  // how soon Ctrl+C ends the wait

std::atomic<bool> Interrupted{false};

BOOL WINAPI OnConsoleControl(DWORD Event) {
  if (Event != CTRL_C_EVENT && Event != CTRL_BREAK_EVENT) return FALSE;
  Interrupted = true;
  return TRUE;
}

struct TJoinable {
  std::string Name;
  std::string AddressText;
  in_addr Address;
};

// Every adapter that is up (or of unknown state) and not loopback, with its first IPv4 address.
std::vector<TJoinable> JoinableAdapters(const std::vector<TAdapter>& Adapters) {
  std::vector<TJoinable> Result;
  for (const TAdapter& Adapter : Adapters) {
    if (Adapter.Type == IF_TYPE_SOFTWARE_LOOPBACK || (Adapter.OperStatus != 0 && Adapter.OperStatus != IfOperStatusUp))
      continue;
    for (const TAdapterAddress& Address : Adapter.Addresses) {
      if (Address.Address.Family != AF_INET || Address.Address.IPv4.s_addr == 0) continue;
      Result.push_back({Utf8Encode(Adapter.Name), Address.Address.Text, Address.Address.IPv4});
      break;
    }
  }
  return Result;
}

std::map<unsigned long, std::string> NamesByIndex(const std::vector<TAdapter>& Adapters) {
  std::map<unsigned long, std::string> Names;
  for (const TAdapter& Adapter : Adapters) Names[Adapter.Index] = Utf8Encode(Adapter.Name);
  return Names;
}

// Who holds the port, as far as the system tells; nothing where it does not.
std::vector<TPortHolder> PortHolders() {
  try {
    return UdpPortHolders(CVPort);
  } catch (const Exception&) {
    return {};
  }
}

int ReportPortHeld(const ESocketError& Error, const std::vector<TPortHolder>& Holders) {
  for (const TPortHolder& Holder : Holders)
    PrintLine("UDP port " + std::to_string(CVPort) + " is held by " + HolderText(Holder) + ".");
  if (Holders.empty())
    PrintLine("Another program holds UDP port " + std::to_string(CVPort) + ": " + Utf8Encode(Error.Message()));
  if (std::none_of(Holders.begin(), Holders.end(),
                   [](const TPortHolder& Holder) { return IsProgram(Holder.Process, u"echopoint.exe"); })) {
    PrintLine("echopoint cannot bind it either while that program runs.");
    return ExitPortHeld;
  }
  PrintLine("This system does not let echoprobe listen beside it, and echoprobe does not take the port away.");
  PrintLine("To listen anyway: end echopoint (its tray icon: Beenden / Exit), run echoprobe listen,");
  PrintLine("then start echopoint again.");
  return ExitPortHeld;
}

std::string TimeOfDay() {
  SYSTEMTIME Now;
  GetLocalTime(&Now);
  char Text[16];
  std::snprintf(Text, sizeof Text, "%02u:%02u:%02u.%03u", Now.wHour, Now.wMinute, Now.wSecond, Now.wMilliseconds);
  return Text;
}

std::string AddressText(const sockaddr_in& Address) {
  char Text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &Address.sin_addr, Text, sizeof Text);
  return Text;
}

std::string AdapterNamed(const std::map<unsigned long, std::string>& Names, unsigned long Index) {
  const auto Found = Names.find(Index);
  return Found != Names.end() ? Found->second : "interface " + std::to_string(Index);
}

std::vector<TJoinable> JoinAll(TGroupSocket& Socket, const std::vector<TJoinable>& Adapters) {
  std::vector<TJoinable> Joined;
  for (const TJoinable& Adapter : Adapters) {
    try {
      Socket.Join(Adapter.Address);
      Joined.push_back(Adapter);
    } catch (const ESocketError& E) {
      PrintLine("Cannot join " + std::string(CVGroup) + " on " + Adapter.Name + ": " + Utf8Encode(E.Message()));
    }
  }
  return Joined;
}

void PrintListening(const std::vector<TJoinable>& Joined, const std::string& EchopointAdapter, int Seconds) {
  std::string Line = "Listening on " + std::string(CVGroup) + ":" + std::to_string(CVPort) + " for " +
                     std::to_string(Seconds) + " s on";
  for (std::size_t I = 0; I < Joined.size(); ++I)
    Line += (I ? ", " : " ") + Joined[I].Name + " " + Joined[I].AddressText +
            (Joined[I].Name == EchopointAdapter ? " (echopoint's)" : "");
  PrintLine(Line + ".");
}

// Until Seconds are over or Ctrl+C; returns the whole seconds listened.
int Listen(TGroupSocket& Socket, int Seconds, const std::map<unsigned long, std::string>& Names,
           TListenSummary& Summary) {
  const ULONGLONG Start = GetTickCount64();
  const ULONGLONG End = Start + static_cast<ULONGLONG>(Seconds) * 1000;
  for (ULONGLONG Now = Start; Now < End && !Interrupted; Now = GetTickCount64()) {
    TGroupSocket::TDatagram Datagram;
    try {
      if (!Socket.Receive(Datagram, static_cast<unsigned>(std::min<ULONGLONG>(End - Now, ReceiveSliceMs)))) continue;
    } catch (const ESocketError& E) {
      PrintLine(TimeOfDay() + "  receive failed: " + Utf8Encode(E.Message()));
      continue;
    }
    const TArrival Arrival = {TimeOfDay(), AdapterNamed(Names, Datagram.InterfaceIndex),
                              AddressText(Datagram.From) + ":" + std::to_string(ntohs(Datagram.From.sin_port)),
                              Datagram.TimeToLive, std::move(Datagram.Data)};
    const TVerdict Verdict = JudgeDatagram(Arrival.Data);
    PrintLine(ArrivalLine(Arrival, Verdict));
    Summary.Add(AddressText(Datagram.From), Arrival.Adapter, GetTickCount64() - Start, Verdict);
  }
  return static_cast<int>((GetTickCount64() - Start + 500) / 1000);
}

int PrintSummary(const TListenSummary& Summary, const TEchopointBinding& Binding, int Seconds) {
  if (Summary.Count() == 0) {
    PrintLine("Nothing arrived in " + std::to_string(Seconds) + " s. Check that echocaster runs on the operated PC");
    PrintLine("(echoprobe status there), that both PCs are on the same network segment, and that no");
    PrintLine("firewall blocks UDP port " + std::to_string(CVPort) + ".");
    return ExitProblem;
  }
  PrintLine("Summary after " + std::to_string(Seconds) + " s:");
  for (const std::string& Line : Summary.Lines()) PrintLine(Line);
  const std::string Adapter = Binding.AdapterName();
  if (!Adapter.empty())
    for (const std::string& Source : Summary.SourcesNotOn(Adapter))
      PrintLine("echopoint listens on " + Adapter + " only: nothing from " + Source +
                " arrived there (see echoprobe adapters).");
  return Summary.DeliveredOn(Adapter) ? ExitOk : ExitProblem;
}

}  // namespace

int RunListen(int Seconds) {
  const TWinsockSession Winsock;
  const TEchopointBinding Binding = EchopointBinding();
  const std::vector<TJoinable> Adapters = JoinableAdapters(Binding.Adapters);
  if (Adapters.empty()) {
    PrintLine("No adapter is up with an IPv4 address: there is nothing to listen on.");
    return ExitProblem;
  }
  const std::vector<TPortHolder> Holders = PortHolders();
  std::optional<TGroupSocket> Socket;
  try {
    Socket.emplace(ParseAddress(CVGroup), CVPort);
  } catch (const ESocketError& E) {
    if (E.ErrorCode() != WSAEADDRINUSE && E.ErrorCode() != WSAEACCES) throw;
    return ReportPortHeld(E, PortHolders());
  }
  for (const TPortHolder& Holder : Holders) PrintLine("Listening beside " + HolderText(Holder) + ".");
  if (Holders.empty()) PrintLine("An echopoint started while this listens may fail to bind: start it afterwards.");
  const std::vector<TJoinable> Joined = JoinAll(*Socket, Adapters);
  if (Joined.empty()) return ExitError;
  PrintListening(Joined, Binding.AdapterName(), Seconds);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  TListenSummary Summary;
  const int Listened = Listen(*Socket, Seconds, NamesByIndex(Binding.Adapters), Summary);
  return PrintSummary(Summary, Binding, Listened);
}
