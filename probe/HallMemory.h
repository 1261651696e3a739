#pragma once
// The PCs echoprobe hall has seen answer, kept between runs in a small file of its own: one
// line per PC, its computer name, the address it last answered from and the local time of that
// answer, apart by tabs. A PC is the same PC by its name (case ignored), whatever its address.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TRememberedPC {
  std::string Name;  // the computer name, UTF-8
  std::string Address;
  std::int64_t LastAnswered = 0;  // probe/LocalTime.h

  bool operator==(const TRememberedPC&) const = default;
};

// Lines not of that form are skipped: a damaged file loses those PCs, nothing else.
std::vector<TRememberedPC> ParseHallMemory(std::string_view Text);
std::string HallMemoryText(const std::vector<TRememberedPC>& PCs);

// PCs with each of Seen in its place (by name), the others kept, sorted by name.
std::vector<TRememberedPC> Remember(std::vector<TRememberedPC> PCs, const std::vector<TRememberedPC>& Seen);

bool SameComputer(std::string_view A, std::string_view B);
