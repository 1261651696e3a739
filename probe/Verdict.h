#pragma once
// What echopoint does with a datagram: delivers its text, or drops it for a reason.
#include <string>

#include "support/Bytes.h"

struct TVerdict {
  bool Delivered;
  std::string Reason;   // "delivered", or why the datagram is dropped
  std::u16string Text;  // the text delivered
};

// The datagram check, after echopoint's receive buffer, which drops longer datagrams.
TVerdict JudgeDatagram(const TBytes& Data);
