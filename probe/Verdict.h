#pragma once
// What echopoint does with a datagram: delivers its text, or drops it for a reason.
#include <string>

#include "support/Bytes.h"
#include "transport/Datagram.h"

struct TVerdict {
  TDatagramFault Fault;  // None: delivered
  std::u16string Text;   // the text delivered

  bool Delivered() const { return Fault == TDatagramFault::None; }
  // Why the datagram is dropped, in plain words in the probe's language.
  std::string Reason() const;
};

// echopoint's check of a datagram, its receive buffer's limit included.
TVerdict JudgeDatagram(const TBytes& Data);
