#include "probe/Commands.h"
#include "probe/HelpTexts.h"
#include "probe/Role.h"

namespace {

constexpr TCommandRow Rows[] = {
    {"adapters",
     {"", ""},
     {"the adapters as echopoint sees them, and the one it binds",
      "die Adapter, wie echopoint sie sieht, und der, an den es sich bindet"},
     &AdaptersHelp,
     ParseNoArguments,
     RunAdapters},
    {"listen",
     {"[SECONDS]", "[SEKUNDEN]"},
     {"every datagram that reaches this PC, with echopoint's verdict",
      "jedes Datagramm, das diesen PC erreicht, mit echopoints Urteil"},
     &ListenHelp,
     ParseListen,
     RunListen},
    {"send",
     {"[TEXT]", "[TEXT]"},
     {"sends one test datagram, as echocaster does", "sendet ein Testdatagramm, wie echocaster es tut"},
     &SendHelp,
     ParseSend,
     RunSend},
    {"status",
     {"[--role ROLE]", "[--role ROLLE]"},
     {"whether this PC can play its role: programs, mailslots, port, firewall",
      "ob dieser PC seine Rolle spielen kann: Programme, Mailslots, Port, Firewall"},
     &StatusHelp,
     ParseStatus,
     RunStatus},
};

}  // namespace

std::span<const TCommandRow> CommandTable() { return Rows; }

const TCommandRow* CommandNamed(std::string_view Name) {
  const std::string Lower = Lowered(Name);
  for (const TCommandRow& Row : Rows)
    if (Row.Name == Lower) return &Row;
  return nullptr;
}
