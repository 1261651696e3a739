#pragma once
// Windows Firewall's rules of one name, read through the firewall's own interface
// (INetFwPolicy2), which needs no administrator rights and no localized text. Where that
// interface cannot be read, only whether a rule of the name exists is asked of netsh (its exit
// code: 0 it lists the rule, 1 no rule matches); anything else leaves it unknown, with the reason.
#include <string>

#include "probe/FirewallRules.h"

TFirewallFinding FirewallRules(const std::u16string& Name);
