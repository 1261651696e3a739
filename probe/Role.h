#pragma once
// A PC's role: where Cantivo is operated (echocaster), where it follows (echopoint), or both.
#include <optional>
#include <string>
#include <string_view>

enum class TRole { Operates, Follows, Both };

// "operates", "follows" or "both", case ignored.
std::optional<TRole> RoleNamed(std::string_view Name);

// The role the installed programs give; none when neither is installed.
std::optional<TRole> RoleOfInstalled(bool Echocaster, bool Echopoint);

bool NeedsEchocaster(TRole Role);
bool NeedsEchopoint(TRole Role);

// ASCII letters in lower case; other bytes as they are.
std::string Lowered(std::string_view Text);
