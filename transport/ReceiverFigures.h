#pragma once
// echopoint's figures since its start, kept by the receiver on the main thread: where it
// listens and since when, the texts delivered and the datagrams dropped by reason, the last
// text's time and sender, the questions heard and answered, the last failure to write into
// Cantivo's mailslot. Times are a millisecond clock's readings (any clock that only goes on).
#include <cstdint>
#include <optional>

#include "transport/Datagram.h"
#include "transport/HallAnswer.h"
#include "transport/IPv4Endpoint.h"

struct TReceiverFigures {
  explicit TReceiverFigures(std::uint64_t Now) : StartedAt(Now) {}

  std::uint64_t StartedAt;
  std::optional<std::uint32_t> ListenAddress;  // the latest listener's; 0: any address
  std::uint64_t ListeningSince = 0;
  std::uint64_t Delivered = 0;
  TDropCounts Dropped{};
  std::optional<std::uint64_t> LastTextAt;
  TIPv4Endpoint LastTextFrom;
  std::uint64_t Questions = 0, Answered = 0;
  std::optional<std::uint64_t> LastWriteFailureAt;
  std::uint32_t LastWriteError = 0;
  bool LastWriteFailed = false;

  // A listener started on Address.
  void Listening(std::uint32_t Address, std::uint64_t Now);
  // A datagram checked: delivered (None) or dropped for Fault.
  void Checked(TDatagramFault Fault, const TIPv4Endpoint& From, std::uint64_t Now);
  // A text written into Cantivo's mailslot, or not (Error: the system's number).
  void Written(bool Written, std::uint32_t Error, std::uint64_t Now);

  // The figures as an answer tells them at Now; Listening: whether a listener runs now. The
  // caller fills in who answers and the mailslot's state.
  THallAnswer Answer(bool Listening, std::uint64_t Now) const;
};
