#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <set>

#include "probe/ArrivalLine.h"
#include "probe/Commands.h"
#include "probe/ExitCode.h"
#include "probe/Language.h"
#include "probe/ListenSummary.h"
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
  const std::string Port = std::to_string(CVPort);
  for (const TPortHolder& Holder : Holders)
    PrintLine(Say({"UDP port %1 is held by %2.", "UDP-Port %1 wird gehalten von %2."}, {Port, HolderText(Holder)}));
  if (Holders.empty())
    PrintLine(Say({"Another program holds UDP port %1: %2", "Ein anderes Programm h\303\244lt UDP-Port %1: %2"},
                  {Port, Utf8Encode(Error.Message())}));
  if (std::none_of(Holders.begin(), Holders.end(),
                   [](const TPortHolder& Holder) { return IsProgram(Holder.Process, u"echopoint.exe"); })) {
    PrintLine(Say({"echopoint cannot bind it either while that program runs.",
                   "Auch echopoint kann sich nicht binden, solange dieses Programm l\303\244uft."}));
    return ExitPortHeld;
  }
  PrintLine(
      Say({"This system does not let echoprobe listen beside it, and echoprobe does not take the port away.\n"
           "To listen anyway: end echopoint (its tray icon: Beenden / Exit), run echoprobe listen,\n"
           "then start echopoint again.",
           "Dieses System l\303\244sst echoprobe nicht daneben horchen, und echoprobe nimmt ihm den Port nicht weg.\n"
           "Um trotzdem zu horchen: echopoint beenden (Tray-Symbol: Beenden), echoprobe listen ausf\303\274hren,\n"
           "dann echopoint wieder starten."}));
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
      PrintLine(Say({"Cannot join %1 on %2: %3", "Kann %1 auf %2 nicht beitreten: %3"},
                    {CVGroup, Adapter.Name, Utf8Encode(E.Message())}));
    }
  }
  return Joined;
}

void PrintListening(const std::vector<TJoinable>& Joined, const std::string& EchopointAdapter, int Seconds) {
  std::string Adapters;
  for (std::size_t I = 0; I < Joined.size(); ++I)
    Adapters += (I ? ", " : "") + Joined[I].Name + " " + Joined[I].AddressText +
                (Joined[I].Name == EchopointAdapter ? Say({" (echopoint's)", " (der von echopoint)"}) : "");
  PrintLine(Say({"Listening on %1:%2 for %3 s on %4.", "Horche auf %1:%2 f\303\274r %3 s auf %4."},
                {CVGroup, std::to_string(CVPort), std::to_string(Seconds), Adapters}));
}

// What a datagram's adapter and source say: where echopoint listens, and this PC's own addresses.
struct TWhere {
  std::map<unsigned long, std::string> Names;   // adapter names by interface index
  std::optional<unsigned long> EchopointIndex;  // none: echopoint listens on every adapter
  std::set<std::string> OwnAddresses;

  explicit TWhere(const TEchopointBinding& Binding) : Names(NamesByIndex(Binding.Adapters)) {
    if (Binding.Adapter) EchopointIndex = Binding.Adapters[*Binding.Adapter].Index;
    OwnAddresses.insert("127.0.0.1");
    for (const TAdapter& Adapter : Binding.Adapters)
      for (const TAdapterAddress& Address : Adapter.Addresses) OwnAddresses.insert(Address.Address.Text);
  }
  // An interface index of 0 (the system did not tell) counts as heard.
  bool Heard(unsigned long Index) const { return !EchopointIndex || Index == 0 || Index == *EchopointIndex; }
};

// Until Seconds are over or Ctrl+C; returns the whole seconds listened.
int Listen(TGroupSocket& Socket, int Seconds, const TWhere& Where, TListenSummary& Summary) {
  const ULONGLONG Start = GetTickCount64();
  const ULONGLONG End = Start + static_cast<ULONGLONG>(Seconds) * 1000;
  for (ULONGLONG Now = Start; Now < End && !Interrupted; Now = GetTickCount64()) {
    TGroupSocket::TDatagram Datagram;
    try {
      if (!Socket.Receive(Datagram, static_cast<unsigned>(std::min<ULONGLONG>(End - Now, ReceiveSliceMs)))) continue;
    } catch (const ESocketError& E) {
      PrintLine(TimeOfDay() + Say({"  receive failed: %1", "  Empfang fehlgeschlagen: %1"}, {Utf8Encode(E.Message())}));
      continue;
    }
    const std::string Address = AddressText(Datagram.From);
    const bool FromThisPC = Where.OwnAddresses.count(Address) > 0;
    const TArrival Arrival = {TimeOfDay(),
                              AdapterNamed(Where.Names, Datagram.InterfaceIndex),
                              Address + ":" + std::to_string(ntohs(Datagram.From.sin_port)),
                              FromThisPC,
                              Where.Heard(Datagram.InterfaceIndex),
                              Datagram.TimeToLive,
                              std::move(Datagram.Data)};
    const TVerdict Verdict = JudgeDatagram(Arrival.Data);
    PrintLine(ArrivalLine(Arrival, Verdict));
    Summary.Add(SourceText(Address, FromThisPC), Arrival.Adapter, GetTickCount64() - Start, Verdict, Arrival.Heard);
  }
  return static_cast<int>((GetTickCount64() - Start + 500) / 1000);
}

// The setup's value that makes echopoint listen where a source was heard: the network of that
// adapter's first IPv4 address.
void PrintListenValue(const std::vector<TAdapter>& Adapters, const std::vector<std::string>& HeardOn) {
  for (const TAdapter& Adapter : Adapters) {
    if (HeardOn.empty() || Utf8Encode(Adapter.Name) != HeardOn.front()) continue;
    for (const TAdapterAddress& Address : Adapter.Addresses) {
      if (Address.Address.Family != AF_INET) continue;
      PrintLine(Say({"To make echopoint listen on %1, run the setup again with /LISTEN=%2.",
                     "Damit echopoint auf %1 horcht, das Setup erneut mit /LISTEN=%2 ausf\303\274hren."},
                    {HeardOn.front(), NetworkText(ntohl(Address.Address.IPv4.s_addr), Address.Address.PrefixLength)}));
      return;
    }
  }
}

int PrintSummary(const TListenSummary& Summary, const TEchopointBinding& Binding, int Seconds) {
  if (Summary.Count() == 0) {
    PrintLine(Say({"Nothing arrived in %1 s. Check that echocaster runs on the operated PC\n"
                   "(echoprobe status there), that both PCs are on the same network segment, and that no\n"
                   "firewall blocks UDP port %2.",
                   "In %1 s kam nichts an. Pr\303\274fen, ob echocaster auf dem bedienten PC l\303\244uft\n"
                   "(dort echoprobe status), ob beide PCs im selben Netzwerksegment sind und ob keine\n"
                   "Firewall UDP-Port %2 sperrt."},
                  {std::to_string(Seconds), std::to_string(CVPort)}));
    return ExitProblem;
  }
  PrintLine(Say({"Summary after %1 s:", "Zusammenfassung nach %1 s:"}, {std::to_string(Seconds)}));
  for (const std::string& Line : Summary.Lines()) PrintLine(Line);
  const std::string Adapter = Binding.AdapterName();
  if (!Adapter.empty())
    for (const std::string& Source : Summary.SourcesNotOn(Adapter)) {
      PrintLine(Say({"echopoint listens on %1 only: nothing from %2 arrived there (see echoprobe adapters).",
                     "echopoint horcht nur auf %1: von %2 kam dort nichts an (siehe echoprobe adapters)."},
                    {Adapter, Source}));
      PrintListenValue(Binding.Adapters, Summary.AdaptersOf(Source));
    }
  return Summary.AnyDelivered() ? ExitOk : ExitProblem;
}

}  // namespace

int RunListen(const TCommandLine& Line) {
  const int Seconds = Line.Seconds;
  const TWinsockSession Winsock;
  const TEchopointBinding Binding = EchopointBinding();
  const std::vector<TJoinable> Adapters = JoinableAdapters(Binding.Adapters);
  if (Adapters.empty()) {
    PrintLine(
        Say({"No adapter is up with an IPv4 address: there is nothing to listen on.",
             "Kein Adapter ist mit einer IPv4-Adresse aktiv: es gibt nichts, worauf sich horchen lie\303\237e."}));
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
  for (const TPortHolder& Holder : Holders)
    PrintLine(Say({"Listening beside %1.", "Horche neben %1."}, {HolderText(Holder)}));
  if (Holders.empty())
    PrintLine(
        Say({"An echopoint started while this listens may fail to bind: start it afterwards.",
             "Ein echopoint, das startet, w\303\244hrend dies horcht, kann sich wom\303\266glich nicht binden: danach "
             "starten."}));
  const std::vector<TJoinable> Joined = JoinAll(*Socket, Adapters);
  if (Joined.empty()) return ExitError;
  PrintListening(Joined, Binding.AdapterName(), Seconds);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  TListenSummary Summary;
  const int Listened = Listen(*Socket, Seconds, TWhere(Binding), Summary);
  return PrintSummary(Summary, Binding, Listened);
}
