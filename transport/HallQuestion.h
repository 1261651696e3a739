#pragma once
// The question echoprobe asks every echopoint (to the texts' group and port, or to one PC's
// address): "ECHQ", a version byte and the asker's number, which the answer repeats. It starts
// with neither 0x02 nor the texts' header, so that every receiver that checks the header drops
// it. A later version may append bytes, which this one ignores.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "support/Bytes.h"

constexpr std::uint8_t HallFormVersion = 1;
constexpr std::size_t HallQuestionSize = 9;
constexpr std::size_t HallQuestionMaxSize = 64;  // longer ones are not questions

struct THallQuestion {
  std::uint8_t Version = HallFormVersion;
  std::uint32_t Nonce = 0;

  bool operator==(const THallQuestion&) const = default;
};

TBytes BuildHallQuestion(std::uint32_t Nonce);

// Whether Data starts as a question does ("ECHQ"), well-formed or not.
bool LooksLikeHallQuestion(const TBytes& Data);

// The question Data holds; none when it is not a well-formed question of version 1 or later.
std::optional<THallQuestion> ParseHallQuestion(const TBytes& Data);
