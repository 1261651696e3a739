#include "transport/HallQuestion.h"

#include "transport/HallForms.h"

TBytes BuildHallQuestion(std::uint32_t Nonce) {
  TBytes Data;
  PutMagic(Data, HallQuestionMagic);
  PutNumber(Data, HallFormVersion, 1);
  PutNumber(Data, Nonce, 4);
  return Data;
}

bool LooksLikeHallQuestion(const TBytes& Data) { return StartsWith(Data, HallQuestionMagic); }

std::optional<THallQuestion> ParseHallQuestion(const TBytes& Data) {
  if (!LooksLikeHallQuestion(Data) || Data.size() < HallQuestionSize || Data.size() > HallQuestionMaxSize)
    return std::nullopt;
  const std::uint8_t Version = Data[HallQuestionMagic.size()];
  if (Version < 1) return std::nullopt;
  return THallQuestion{Version, static_cast<std::uint32_t>(*GetNumber(Data, HallQuestionMagic.size() + 1, 4))};
}
