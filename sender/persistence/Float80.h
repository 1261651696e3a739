#pragma once
// The 10-byte extended float of the binary form (x87 layout, little-endian), converted from and
// to double without depending on the compiler's long double.
#include <array>
#include <cstdint>

// Exact: every double is an extended value.
std::array<std::uint8_t, 10> DoubleToFloat80(double Value);

// Rounds to the nearest double; out of range gives an infinity or zero.
double Float80ToDouble(const std::array<std::uint8_t, 10>& Bytes);
