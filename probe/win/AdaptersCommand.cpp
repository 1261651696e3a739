#include <winsock2.h>
#include <iphlpapi.h>

#include <algorithm>

#include "platform/Socket.h"
#include "probe/ExitCode.h"
#include "probe/win/Commands.h"
#include "probe/win/Console.h"
#include "probe/win/EchopointBinding.h"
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
      return "loopback";
    case IF_TYPE_TUNNEL:
      return "tunnel";
    case IF_TYPE_PPP:
      return "PPP";
  }
  return "type " + std::to_string(Type);
}

std::string StateText(int OperStatus) {
  switch (OperStatus) {
    case IfOperStatusUp:
      return ", up";
    case IfOperStatusDown:
      return ", down";
    case IfOperStatusTesting:
      return ", testing";
    case IfOperStatusUnknown:
      return ", state unknown";
    case IfOperStatusDormant:
      return ", dormant";
    case IfOperStatusNotPresent:
      return ", not present";
    case IfOperStatusLowerLayerDown:
      return ", lower layer down";
  }
  return "";
}

// Why echopoint passes over an address its list holds, or that it binds there.
std::string ListedMark(const TEchopointBinding& Binding, std::size_t Adapter, std::size_t Index) {
  if (Binding.Binds(Adapter, Index)) return "echopoint binds here";
  if (Binding.Adapters[Adapter].Addresses[Index].Address.Family != AF_INET) return "skipped: not IPv4";
  return "skipped: echopoint takes only the first IPv4 address";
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
  std::string Head = Utf8Encode(Adapter.Name) + " (" + TypeText(Adapter.Type) + StateText(Adapter.OperStatus) + ")";
  if (Adapter.Skipped) Head += ": skipped, " + std::string(Adapter.Skipped);
  PrintLine(Head);
  if (Adapter.Addresses.empty()) PrintLine("  no address");
  for (std::size_t I = 0; I < Adapter.Addresses.size(); ++I) {
    const TAdapterAddress& Address = Adapter.Addresses[I];
    const std::string& Text = Address.Address.Text;
    const std::string Column = "  " + Text + std::string(Width - Text.size(), ' ') + "  ";
    if (Address.Skipped)
      PrintLine(Column + "skipped: " + Address.Skipped);
    else if (!Adapter.Skipped)
      PrintLine(Column + ListedMark(Binding, Index, I));
    else
      PrintLine("  " + Text);
  }
}

}  // namespace

int RunAdapters() {
  const TWinsockSession Winsock;
  const TEchopointBinding Binding = EchopointBinding();
  PrintLine("Adapters in the order echopoint sees them:");
  const std::size_t Width = AddressWidth(Binding.Adapters);
  for (std::size_t I = 0; I < Binding.Adapters.size(); ++I) PrintAdapter(Binding, I, Width);
  if (!Binding.Adapter) {
    PrintLine("echopoint finds no IPv4 address: it binds to any address, port " + std::to_string(CVPort) +
              ", and joins " + CVGroup + " on the system's default interface.");
    return ExitProblem;
  }
  const TAdapter& Adapter = Binding.Adapters[*Binding.Adapter];
  PrintLine("echopoint binds " + Adapter.Addresses[*Binding.Address].Address.Text + ":" + std::to_string(CVPort) +
            " on " + Utf8Encode(Adapter.Name) + " and joins " + CVGroup + " there.");
  return ExitOk;
}
