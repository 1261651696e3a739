/*
 * Checks RuleFault, which tells in words why a firewall rule does not let a program hear on a
 * port, or gives no value if it does. Each case starts from the rule SetupsRule makes, changes
 * what matters to it, and compares the answer.
 */
#include <gtest/gtest.h>

#include <functional>

#include "probe/FirewallRules.h"

namespace {

constexpr const char* Echopoint = "C:\\Program Files\\echocaster\\echopoint.exe";
// A string, not a literal: GCC 12 warns wrongly (-Wrestrict) where "*" is assigned in a lambda.
const std::string AllPorts = "*";

// The rule the setup adds.
TFirewallRule SetupsRule() {
  TFirewallRule Rule;
  Rule.LocalPorts = "19151";
  Rule.Program = Echopoint;
  Rule.RemoteAddresses = "LocalSubnet";
  return Rule;
}

TEST(FirewallRules, TellWhatKeepsARuleFromLettingTheProgramHear) {
  // A Port without a value asks whether the rule opens every port; a Fault without a value means
  // the rule is good.
  struct Case {
    const char* Name;
    std::function<void(TFirewallRule&)> Change;
    std::optional<unsigned short> Port;
    std::optional<std::string> Fault;
  };
  // 19151 lies within 19000-19200, and the space after the comma does no harm. The list
  // "19152-19200,1-19150" leaves out just that port, which tries the ends of both ranges. An empty
  // Program stands for any program, and paths match in any case. When every port is asked for, one
  // open port is not enough.
  const Case Cases[] = {
      {"the setup's rule", [](TFirewallRule&) {}, 19151, std::nullopt},
      {"any protocol, any port, any program",
       [](TFirewallRule& R) {
         R.Protocol = 256;
         R.LocalPorts = AllPorts;
         R.Program.clear();
       },
       19151, std::nullopt},
      {"a list of ports and ranges", [](TFirewallRule& R) { R.LocalPorts = "80, 19000-19200"; }, 19151, std::nullopt},
      {"the path in another case", [](TFirewallRule& R) { R.Program = "c:\\program files\\ECHOCASTER\\echopoint.exe"; },
       19151, std::nullopt},
      {"a path with a variable", [](TFirewallRule& R) { R.Program = "%ProgramFiles%\\echocaster\\echopoint.exe"; },
       19151, std::nullopt},
      {"switched off", [](TFirewallRule& R) { R.Enabled = false; }, 19151, "it is switched off"},
      {"blocking", [](TFirewallRule& R) { R.Allows = false; }, 19151, "it blocks"},
      {"outgoing", [](TFirewallRule& R) { R.Inbound = false; }, 19151, "it is for outgoing traffic"},
      {"TCP", [](TFirewallRule& R) { R.Protocol = 6; }, 19151, "it is not for UDP (protocol 6)"},
      {"another port", [](TFirewallRule& R) { R.LocalPorts = "19152"; }, 19151, "it opens port 19152, not 19151"},
      {"a range beside it", [](TFirewallRule& R) { R.LocalPorts = "19152-19200,1-19150"; }, 19151,
       "it opens port 19152-19200,1-19150, not 19151"},
      {"a port named by a keyword", [](TFirewallRule& R) { R.LocalPorts = "RPC"; }, 19151,
       "it opens port RPC, not 19151"},
      {"another program", [](TFirewallRule& R) { R.Program = "D:\\old\\echopoint.exe"; }, 19151,
       "it is for D:\\old\\echopoint.exe"},
      {"any port asked, one open", [](TFirewallRule&) {}, std::nullopt, "it opens port 19151 only"},
      {"any port asked, all open", [](TFirewallRule& R) { R.LocalPorts = AllPorts; }, std::nullopt, std::nullopt},
  };
  for (const Case& C : Cases) {
    // A fresh rule for each case, so that no change carries over into the next.
    TFirewallRule Rule = SetupsRule();
    C.Change(Rule);
    EXPECT_EQ(RuleFault(Rule, Echopoint, C.Port), C.Fault) << C.Name;
  }
}

}  // namespace
