#pragma once
// Whether Windows Firewall has the inbound rule "echopoint", asked of netsh, which reads the
// rules without administrator rights: it lists the rule and exits with 0, or says that no rule
// matches and exits with 1. Anything else, or no netsh, leaves it unknown, with the reason.
#include "probe/StatusReport.h"

TFinding EchopointFirewallRule();
