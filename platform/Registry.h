#pragma once
// Values an administrator sets for every user of the PC (HKEY_LOCAL_MACHINE, its 64-bit view).
#include <optional>
#include <string>

// The string value Name of Key; none when the key or the value is missing or not a string.
std::optional<std::u16string> ReadMachineString(const std::u16string& Key, const std::u16string& Name);
