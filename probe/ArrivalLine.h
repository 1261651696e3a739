#pragma once
// The line echoprobe prints for one datagram that arrived.
#include <optional>
#include <string>

#include "probe/Verdict.h"
#include "support/Bytes.h"

struct TArrival {
  std::string Time;     // the local time of day, "HH:MM:SS.mmm"
  std::string Adapter;  // the adapter it arrived on
  std::string Source;   // "address:port"
  bool FromThisPC;      // the source address is one of this PC's own
  bool Heard;           // it arrived where echopoint listens
  std::optional<int> TimeToLive;
  TBytes Data;
};

constexpr std::size_t ExcerptLength = 60;  // characters of a text shown
constexpr std::size_t ExcerptBytes = 16;   // bytes of a dropped datagram shown

// Source with " (this PC)" when it is this PC's own address, in the probe's language.
std::string SourceText(const std::string& Source, bool FromThisPC);

// Fields apart by two blanks, in the probe's language: time, adapter, source ("(this PC)"
// after its own), "ttl N" ("ttl ?" where unknown), size, then "delivered" with the start of
// the text in quotes, "dropped: REASON" with the first bytes in hex, or, for a datagram that
// arrived elsewhere than where echopoint listens, "not heard by echopoint" with either.
// Control characters in the text are written as \xHH.
std::string ArrivalLine(const TArrival& Arrival, const TVerdict& Verdict);

// Text as UTF-8 with control characters written as \xHH, cut after Length characters ("...").
std::string Excerpt(const std::u16string& Text, std::size_t Length);
