#pragma once
// echopoint's answer to a question (transport/HallQuestion.h), one datagram to the asker: "ECHA",
// a version byte, the question's number, then fields as tag (1 byte), length (2 bytes) and value,
// numbers big-endian. A reader skips tags it does not know, so later versions can add fields;
// a known tag of the wrong length, a text that is not UTF-8 or a tag twice makes it no answer.
// Never carries the text of a message.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "support/Bytes.h"
#include "transport/Datagram.h"
#include "transport/HallQuestion.h"
#include "transport/IPv4Endpoint.h"

constexpr std::size_t HallAnswerMaxSize = 1400;  // one datagram on any LAN
constexpr std::size_t HallTextMaxSize = 255;     // bytes of UTF-8 in a text field

// Dropped datagrams by TDatagramFault, indexed by its value (0, None, stays 0).
constexpr std::size_t DatagramFaultCount = 7;
using TDropCounts = std::array<std::uint64_t, DatagramFaultCount>;

enum class TMailslotState : std::uint8_t { Exists = 0, Missing = 1, Unknown = 2 };

struct THallListening {
  std::uint32_t Address = 0;  // 0: any address
  std::uint64_t ForMs = 0;    // since when, counted back from the answer
  std::string Adapter;        // UTF-8; empty when unknown

  bool operator==(const THallListening&) const = default;
};

struct THallLastText {
  std::uint64_t AgoMs = 0;
  TIPv4Endpoint From;

  bool operator==(const THallLastText&) const = default;
};

struct THallWriteFailure {
  std::uint32_t Error = 0;  // the system's error number
  std::uint64_t AgoMs = 0;
  bool Still = false;  // the latest write failed too

  bool operator==(const THallWriteFailure&) const = default;
};

struct THallAnswer {
  std::uint8_t Version = HallFormVersion;
  std::uint32_t Nonce = 0;
  std::string Program, ProgramVersion, ComputerName, Language;  // UTF-8; Language a LanguageTag ("en", "de")
  std::uint64_t UptimeMs = 0;
  std::optional<THallListening> Listening;  // none: not listening
  std::uint64_t Delivered = 0;
  TDropCounts Dropped{};
  std::optional<THallLastText> LastText;  // none: no text since the start
  TMailslotState Mailslot = TMailslotState::Unknown;
  std::optional<THallWriteFailure> WriteFailure;  // none: no write has failed
  std::uint64_t Questions = 0, Answered = 0;

  bool operator==(const THallAnswer&) const = default;
};

// Texts longer than HallTextMaxSize are cut at a character's start.
TBytes BuildHallAnswer(const THallAnswer& Answer);

// The answer Data holds; none when it is not a well-formed answer of version 1 or later.
std::optional<THallAnswer> ParseHallAnswer(const TBytes& Data);
