#pragma once
// What the question's and the answer's forms share: their magic words and big-endian numbers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "support/Bytes.h"

constexpr std::string_view HallQuestionMagic = "ECHQ";
constexpr std::string_view HallAnswerMagic = "ECHA";

bool StartsWith(const TBytes& Data, std::string_view Magic);

void PutMagic(TBytes& Data, std::string_view Magic);
// Size bytes of Value, most significant first.
void PutNumber(TBytes& Data, std::uint64_t Value, std::size_t Size);

// Size bytes at Offset, most significant first; none when Data is too short.
std::optional<std::uint64_t> GetNumber(const TBytes& Data, std::size_t Offset, std::size_t Size);
