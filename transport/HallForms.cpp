#include "transport/HallForms.h"

bool StartsWith(const TBytes& Data, std::string_view Magic) {
  if (Data.size() < Magic.size()) return false;
  for (std::size_t I = 0; I < Magic.size(); ++I)
    if (Data[I] != static_cast<std::uint8_t>(Magic[I])) return false;
  return true;
}

void PutMagic(TBytes& Data, std::string_view Magic) { Data.insert(Data.end(), Magic.begin(), Magic.end()); }

void PutNumber(TBytes& Data, std::uint64_t Value, std::size_t Size) {
  for (std::size_t I = Size; I-- > 0;) Data.push_back(static_cast<std::uint8_t>(Value >> (8 * I)));
}

std::optional<std::uint64_t> GetNumber(const TBytes& Data, std::size_t Offset, std::size_t Size) {
  if (Offset > Data.size() || Data.size() - Offset < Size) return std::nullopt;
  std::uint64_t Value = 0;
  for (std::size_t I = 0; I < Size; ++I) Value = Value << 8 | Data[Offset + I];
  return Value;
}
