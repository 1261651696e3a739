#include "probe/Verdict.h"

#include "transport/Datagram.h"

TVerdict JudgeDatagram(const TBytes& Data) {
  if (Data.size() > CVReceiveBufferSize)
    return {false, "larger than " + std::to_string(CVReceiveBufferSize) + " bytes", {}};
  TDatagramCheck Check = CheckDatagram(Data);
  if (Check.Fault != TDatagramFault::None) return {false, std::string(DatagramFaultText(Check.Fault)), {}};
  return {true, "delivered", std::move(Check.Text)};
}
