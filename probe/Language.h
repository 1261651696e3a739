#pragma once
// echoprobe's language, chosen once at start by the programs' rule (German for a German user,
// English otherwise), and its texts (support/UILanguage.h), where %1 ... %9 stand for the values
// put in.
#include <initializer_list>
#include <string>
#include <string_view>

#include "support/UILanguage.h"

void SetProbeLanguage(TLanguage Language);
TLanguage ProbeLanguage();

// Text in the probe's language, each %N replaced by the Nth of Values (a %N without a value stays).
std::string Say(const TText& Text, std::initializer_list<std::string_view> Values = {});

// Count and the noun in singular or plural: "1 problem", "2 problems".
std::string SayCount(std::size_t Count, const TText& One, const TText& Many);
