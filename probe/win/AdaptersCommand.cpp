#include <winsock2.h>
#include <iphlpapi.h>

#include <algorithm>

#include "platform/Socket.h"
#include "probe/Commands.h"
#include "probe/ExitCode.h"
#include "probe/Language.h"
#include "probe/win/Console.h"
#include "probe/win/EchopointBinding.h"
#include "transport/win/BindingCandidates.h"
#include "support/Utf8.h"
#include "transport/MulticastEndpoint.h"

namespace {

std::string TypeText(unsigned long Type) {
  switch (Type) {
    case IF_TYPE_ETHERNET_CSMACD:
      return "Ethernet";
    case IF_TYPE_IEEE80211:
      return "Wi-Fi";
    case IF_TYPE_SOFTWARE_LOOPBACK:
      return Say({"loopback", "Loopback"});
    case IF_TYPE_TUNNEL:
      return Say({"tunnel", "Tunnel"});
    case IF_TYPE_PPP:
      return "PPP";
  }
  return Say({"type %1", "Typ %1"}, {std::to_string(Type)});
}

std::string StateText(int OperStatus) {
  switch (OperStatus) {
    case IfOperStatusUp:
      return Say({", up", ", aktiv"});
    case IfOperStatusDown:
      return Say({", down", ", inaktiv"});
    case IfOperStatusTesting:
      return Say({", testing", ", im Test"});
    case IfOperStatusUnknown:
      return Say({", state unknown", ", Zustand unbekannt"});
    case IfOperStatusDormant:
      return Say({", dormant", ", ruhend"});
    case IfOperStatusNotPresent:
      return Say({", not present", ", nicht vorhanden"});
    case IfOperStatusLowerLayerDown:
      return Say({", lower layer down", ", untere Schicht inaktiv"});
  }
  return "";
}

// The address list's reasons for leaving an address or adapter out, in the probe's language.
std::string SkippedText(const char* Reason) {
  static constexpr TText Texts[] = {
      {"not in the preferred state", "nicht im bevorzugten Zustand"},
      {"neither IPv4 nor IPv6", "weder IPv4 noch IPv6"},
      {"loopback adapter", "Loopback-Adapter"},
      {"receive-only adapter", "Adapter nur zum Empfang"},
      {"adapter is not up", "Adapter ist nicht aktiv"},
      {"no address", "keine Adresse"},
  };
  for (const TText& Text : Texts)
    if (Text.In(TLanguage::English) == Reason) return Say(Text);
  return Reason;
}

// Why echopoint passes over an IPv4 address of an adapter that is up, or that it binds there.
std::string ListedMark(const TEchopointBinding& Binding, std::size_t Adapter, std::size_t Index) {
  if (Binding.Binds(Adapter, Index)) return Say({"echopoint binds here", "hier bindet sich echopoint"});
  if (Binding.Adapters[Adapter].Addresses[Index].Address.Family != AF_INET)
    return Say({"skipped: not IPv4", "\303\274bergangen: nicht IPv4"});
  switch (Binding.Reason) {
    case TChoiceReason::Setting:
      return Say({"skipped: echopoint takes the first address on %1",
                  "\303\274bergangen: echopoint nimmt die erste Adresse in %1"},
                 {Utf8Encode(Binding.Setting.Text())});
    case TChoiceReason::Hardware:
      return Say({"skipped: echopoint takes the first address of a hardware adapter",
                  "\303\274bergangen: echopoint nimmt die erste Adresse eines Hardware-Adapters"});
    case TChoiceReason::First:
      break;
  }
  return Say({"skipped: echopoint takes only the first IPv4 address",
              "\303\274bergangen: echopoint nimmt nur die erste IPv4-Adresse"});
}

std::string KindText(const TAdapter& Adapter) {
  if (Adapter.Type == IF_TYPE_SOFTWARE_LOOPBACK) return "";
  switch (AdapterKind(Adapter)) {
    case TAdapterKind::Hardware:
      return Say({", hardware", ", Hardware"});
    case TAdapterKind::Virtual:
      return Say({", virtual", ", virtuell"});
    case TAdapterKind::Tunnel:
      return "";  // the type says so
  }
  return "";
}

// The rule, with the administrator's value, and why the choice fell where it did.
void PrintRule(const TEchopointBinding& Binding) {
  PrintLine(Say({"echopoint binds the first IPv4 address on the network the setup named (/LISTEN=), else the "
                 "first of a hardware adapter, else the first at all; once listening it stays while that address "
                 "is there.",
                 "echopoint bindet sich an die erste IPv4-Adresse im Netz, das das Setup nennt (/LISTEN=), sonst "
                 "an die erste eines Hardware-Adapters, sonst an die erste \303\274berhaupt; einmal gebunden, "
                 "bleibt es dort, solange die Adresse da ist."}));
  if (Binding.Setting.Empty() && !Binding.SettingValue.empty()) {
    PrintLine(Say({"The setup's value %1 is neither a network (such as 192.168.10.0/24) nor an adapter's name: "
                   "echopoint binds as if none were named. Run the setup again with a right /LISTEN=.",
                   "Der Wert %1 des Setups ist weder ein Netz (etwa 192.168.10.0/24) noch der Name eines Adapters: "
                   "echopoint bindet sich, als w\303\244re keines genannt. Das Setup erneut mit einem richtigen "
                   "/LISTEN= ausf\303\274hren."},
                  {Utf8Encode(Binding.SettingValue)}));
  } else if (Binding.Setting.Empty()) {
    PrintLine(Say({"The setup named no network.", "Das Setup nennt kein Netz."}));
  } else if (Binding.Adapter && Binding.Reason == TChoiceReason::Setting) {
    PrintLine(Say({"The setup named %1.", "Das Setup nennt %1."}, {Utf8Encode(Binding.Setting.Text())}));
  } else {
    PrintLine(Say({"The setup named %1, but no adapter that is up has an address there: echopoint binds as if "
                   "none were named.",
                   "Das Setup nennt %1, aber kein aktiver Adapter hat dort eine Adresse: echopoint bindet sich, als "
                   "w\303\244re keines genannt."},
                  {Utf8Encode(Binding.Setting.Text())}));
  }
}

// The widest address, so that what is said of each address starts in one column.
std::size_t AddressWidth(const std::vector<TAdapter>& Adapters) {
  std::size_t Width = 0;
  for (const TAdapter& Adapter : Adapters)
    for (const TAdapterAddress& Address : Adapter.Addresses) Width = std::max(Width, Address.Address.Text.size());
  return Width;
}

void PrintAdapter(const TEchopointBinding& Binding, std::size_t Index, std::size_t Width) {
  const TAdapter& Adapter = Binding.Adapters[Index];
  std::string Head =
      Utf8Encode(Adapter.Name) + " (" + TypeText(Adapter.Type) + StateText(Adapter.OperStatus) + KindText(Adapter) + ")";
  if (Adapter.Skipped) Head += Say({": skipped, %1", ": \303\274bergangen, %1"}, {SkippedText(Adapter.Skipped)});
  PrintLine(Head);
  if (Adapter.Addresses.empty()) PrintLine(Say({"  no address", "  keine Adresse"}));
  for (std::size_t I = 0; I < Adapter.Addresses.size(); ++I) {
    const TAdapterAddress& Address = Adapter.Addresses[I];
    const std::string& Text = Address.Address.Text;
    const std::string Column = "  " + Text + std::string(Width - Text.size(), ' ') + "  ";
    if (Address.Skipped)
      PrintLine(Column + Say({"skipped: %1", "\303\274bergangen: %1"}, {SkippedText(Address.Skipped)}));
    else if (!Adapter.Skipped)
      PrintLine(Column + ListedMark(Binding, Index, I));
    else
      PrintLine("  " + Text);
  }
}

}  // namespace

int RunAdapters(const TCommandLine&) {
  const TWinsockSession Winsock;
  const TEchopointBinding Binding = EchopointBinding();
  PrintLine(
      Say({"Adapters in the order echopoint sees them:", "Adapter in der Reihenfolge, in der echopoint sie sieht:"}));
  const std::size_t Width = AddressWidth(Binding.Adapters);
  for (std::size_t I = 0; I < Binding.Adapters.size(); ++I) PrintAdapter(Binding, I, Width);
  PrintRule(Binding);
  if (!Binding.Adapter) {
    PrintLine(Say({"echopoint finds no IPv4 address: it binds to any address, port %1, and joins %2 on the system's "
                   "default interface.",
                   "echopoint findet keine IPv4-Adresse: es bindet sich an jede Adresse, Port %1, und tritt %2 auf "
                   "der Standardschnittstelle des Systems bei."},
                  {std::to_string(CVPort), CVGroup}));
    return ExitProblem;
  }
  const TAdapter& Adapter = Binding.Adapters[*Binding.Adapter];
  PrintLine(Say(
      {"echopoint binds %1:%2 on %3 and joins %4 there.",
       "echopoint bindet sich an %1:%2 auf %3 und tritt dort %4 bei."},
      {Adapter.Addresses[*Binding.Address].Address.Text, std::to_string(CVPort), Utf8Encode(Adapter.Name), CVGroup}));
  return ExitOk;
}
