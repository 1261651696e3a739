// Fuzz target: the readers of the hall's question and answer. Any input must end in a form or
// none; a form read must be built again into bytes that read back as the same form, and a
// question or answer is never taken for a text.
#include <cstdint>
#include <cstdlib>

#include "transport/Datagram.h"
#include "transport/HallAnswer.h"
#include "transport/HallQuestion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const TBytes Input(Data, Data + Size);
  if (const std::optional<THallQuestion> Question = ParseHallQuestion(Input)) {
    if (Question->Version < 1 || ParseHallQuestion(BuildHallQuestion(Question->Nonce))->Nonce != Question->Nonce)
      std::abort();
    if (DecodeDatagram(Input)) std::abort();
  }
  if (const std::optional<THallAnswer> Answer = ParseHallAnswer(Input)) {
    THallAnswer Again = *Answer;
    Again.Version = HallFormVersion;  // the builder writes its own version
    if (ParseHallAnswer(BuildHallAnswer(Again)) != Again) std::abort();
    if (DecodeDatagram(Input)) std::abort();
  }
  return 0;
}
