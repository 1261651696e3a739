/*
 * Collects counts and clock readings as events come in, and Answer turns the readings into ages at
 * the moment of asking. Now must come from the same clock throughout, as the unsigned differences
 * would wrap if it went back.
 */
#include "transport/ReceiverFigures.h"

void TReceiverFigures::Listening(std::uint32_t Address, std::uint64_t Now) {
  ListenAddress = Address;
  ListeningSince = Now;
}

void TReceiverFigures::Checked(TDatagramFault Fault, const TIPv4Endpoint& From, std::uint64_t Now) {
  if (Fault != TDatagramFault::None) {
    // The fault's value is the index into Dropped. A drop leaves the last text's time and sender
    // alone.
    ++Dropped[static_cast<std::size_t>(Fault)];
    return;
  }
  ++Delivered;
  LastTextAt = Now;
  LastTextFrom = From;
}

void TReceiverFigures::Written(bool Written, std::uint32_t Error, std::uint64_t Now) {
  LastWriteFailed = !Written;
  if (Written) return;
  LastWriteFailureAt = Now;
  LastWriteError = Error;
}

THallAnswer TReceiverFigures::Answer(bool Listening, std::uint64_t Now) const {
  THallAnswer Answer;
  Answer.UptimeMs = Now - StartedAt;
  if (Listening && ListenAddress) Answer.Listening = THallListening{*ListenAddress, Now - ListeningSince, {}};
  Answer.Delivered = Delivered;
  Answer.Dropped = Dropped;
  if (LastTextAt) Answer.LastText = THallLastText{Now - *LastTextAt, LastTextFrom};
  // A past failure is still told after later writes succeed; LastWriteFailed says whether the
  // latest write failed.
  if (LastWriteFailureAt)
    Answer.WriteFailure = THallWriteFailure{LastWriteError, Now - *LastWriteFailureAt, LastWriteFailed};
  Answer.Questions = Questions;
  Answer.Answered = Answered;
  return Answer;
}
