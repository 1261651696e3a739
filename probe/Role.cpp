/*
 * Maps names and installed programs to a role, and a role to the programs it needs; text that is
 * not one of the three names gives no role.
 */
#include "probe/Role.h"

std::string Lowered(std::string_view Text) {
  std::string Result(Text);
  for (char& C : Result)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Result;
}

std::optional<TRole> RoleNamed(std::string_view Name) {
  const std::string Lower = Lowered(Name);
  if (Lower == "operates") return TRole::Operates;
  if (Lower == "follows") return TRole::Follows;
  if (Lower == "both") return TRole::Both;
  return std::nullopt;
}

std::optional<TRole> RoleOfInstalled(bool Echocaster, bool Echopoint) {
  if (Echocaster && Echopoint) return TRole::Both;
  if (Echocaster) return TRole::Operates;
  if (Echopoint) return TRole::Follows;
  return std::nullopt;
}

// Written as "not the other one", so that Both needs both programs.
bool NeedsEchocaster(TRole Role) { return Role != TRole::Follows; }

bool NeedsEchopoint(TRole Role) { return Role != TRole::Operates; }
