#pragma once
// Windows Firewall's rules of one name as echoprobe reads them, and whether they let a program
// hear UDP: enabled, allowing, inbound, for UDP, for the port and the program.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TFound { Yes, No, Unknown };

struct TFirewallRule {
  bool Enabled = true, Allows = true, Inbound = true;
  int Protocol = 17;            // IANA number; 256: any
  std::string LocalPorts;       // "19151", "*", "5000-6000,19151"; empty: any
  std::string Program;          // the program's path, UTF-8; empty: any program
  std::string RemoteAddresses;  // "LocalSubnet", "*", ...
};

// Whether rules of the name exist; with Read, each of them as the firewall's interface tells it.
// Without Read only their existence is known (the interface could not be read, Error says why).
struct TFirewallFinding {
  TFound State = TFound::Unknown;
  std::string Error = {};
  std::vector<TFirewallRule> Rules = {};
  bool Read = false;
};

// What keeps Rule from letting Program (its full path) hear UDP on Port (none: any port, as
// for answers to a port the system chose), in plain words in the probe's language; none when
// nothing does.
std::optional<std::string> RuleFault(const TFirewallRule& Rule, std::string_view Program,
                                     std::optional<unsigned short> Port);
