#include "sender/persistence/Float80.h"

#include <cmath>
#include <limits>

namespace {
constexpr int ExponentBias = 16383;
constexpr std::uint64_t IntegerBit = 0x8000000000000000ull;
}  // namespace

std::array<std::uint8_t, 10> DoubleToFloat80(double Value) {
  std::uint64_t Mantissa = 0;
  int Exponent = 0;
  if (std::isnan(Value)) {
    Exponent = 0x7FFF;
    Mantissa = IntegerBit | (IntegerBit >> 1);
  } else if (std::isinf(Value)) {
    Exponent = 0x7FFF;
    Mantissa = IntegerBit;
  } else if (Value != 0) {
    int E;
    const double Fraction = std::frexp(std::fabs(Value), &E);  // |Value| = Fraction * 2^E, Fraction in [0.5, 1)
    Mantissa = static_cast<std::uint64_t>(std::ldexp(Fraction, 64));
    Exponent = E - 1 + ExponentBias;
  }
  const unsigned SignAndExponent = static_cast<unsigned>(Exponent) | (std::signbit(Value) ? 0x8000u : 0u);
  std::array<std::uint8_t, 10> Bytes{};
  for (int I = 0; I < 8; ++I) Bytes[I] = static_cast<std::uint8_t>(Mantissa >> (8 * I));
  Bytes[8] = static_cast<std::uint8_t>(SignAndExponent);
  Bytes[9] = static_cast<std::uint8_t>(SignAndExponent >> 8);
  return Bytes;
}

double Float80ToDouble(const std::array<std::uint8_t, 10>& Bytes) {
  std::uint64_t Mantissa = 0;
  for (int I = 0; I < 8; ++I) Mantissa |= static_cast<std::uint64_t>(Bytes[I]) << (8 * I);
  const unsigned SignAndExponent = Bytes[8] | (Bytes[9] << 8);
  const int Exponent = static_cast<int>(SignAndExponent & 0x7FFF);
  double Value;
  if (Exponent == 0x7FFF)
    Value = (Mantissa << 1) != 0 ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
  else
    Value = std::ldexp(static_cast<double>(Mantissa), (Exponent == 0 ? 1 : Exponent) - ExponentBias - 63);
  return (SignAndExponent & 0x8000) != 0 ? -Value : Value;
}
