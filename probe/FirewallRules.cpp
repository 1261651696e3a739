#include "probe/FirewallRules.h"

#include "probe/Language.h"
#include "probe/Role.h"

namespace {

constexpr int Udp = 17, AnyProtocol = 256;

std::string_view FileName(std::string_view Path) {
  const std::size_t Slash = Path.find_last_of("\\/");
  return Slash == std::string_view::npos ? Path : Path.substr(Slash + 1);
}

bool Trimmed(std::string_view& Text) {
  while (!Text.empty() && Text.front() == ' ') Text.remove_prefix(1);
  while (!Text.empty() && Text.back() == ' ') Text.remove_suffix(1);
  return !Text.empty();
}

// "*" and empty: every port; else a list of ports and ranges ("5000-6000").
bool OpensPort(std::string_view Ports, std::optional<unsigned short> Port) {
  if (!Trimmed(Ports) || Ports == "*") return true;
  if (!Port) return false;
  while (!Ports.empty()) {
    const std::size_t Comma = Ports.find(',');
    std::string_view Item = Ports.substr(0, Comma);
    Ports = Comma == std::string_view::npos ? std::string_view() : Ports.substr(Comma + 1);
    if (!Trimmed(Item)) continue;
    const std::size_t Dash = Item.find('-');
    const std::string First(Item.substr(0, Dash)), Last(Dash == std::string_view::npos ? Item : Item.substr(Dash + 1));
    if (First.find_first_not_of("0123456789") != std::string::npos || First.empty() ||
        Last.find_first_not_of("0123456789") != std::string::npos || Last.empty() || First.size() > 5 ||
        Last.size() > 5)
      continue;
    if (std::stoi(First) <= *Port && *Port <= std::stoi(Last)) return true;
  }
  return false;
}

// The same path, case ignored; a path with variables in it (%ProgramFiles%) by its file name.
bool SameProgram(std::string_view Rule, std::string_view Program) {
  if (Rule.empty()) return true;
  if (Rule.find('%') != std::string_view::npos) return Lowered(FileName(Rule)) == Lowered(FileName(Program));
  return Lowered(Rule) == Lowered(Program);
}

}  // namespace

std::optional<std::string> RuleFault(const TFirewallRule& Rule, std::string_view Program,
                                     std::optional<unsigned short> Port) {
  if (!Rule.Enabled) return Say({"it is switched off", "sie ist ausgeschaltet"});
  if (!Rule.Allows) return Say({"it blocks", "sie blockiert"});
  if (!Rule.Inbound) return Say({"it is for outgoing traffic", "sie gilt f\303\274r ausgehenden Verkehr"});
  if (Rule.Protocol != Udp && Rule.Protocol != AnyProtocol)
    return Say({"it is not for UDP (protocol %1)", "sie gilt nicht f\303\274r UDP (Protokoll %1)"},
               {std::to_string(Rule.Protocol)});
  if (!OpensPort(Rule.LocalPorts, Port))
    return Port ? Say({"it opens port %1, not %2", "sie \303\266ffnet Port %1, nicht %2"},
                      {Rule.LocalPorts, std::to_string(*Port)})
                : Say({"it opens port %1 only", "sie \303\266ffnet nur Port %1"}, {Rule.LocalPorts});
  if (!SameProgram(Rule.Program, Program)) return Say({"it is for %1", "sie gilt f\303\274r %1"}, {Rule.Program});
  return std::nullopt;
}
