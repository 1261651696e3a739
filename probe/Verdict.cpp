#include "probe/Verdict.h"

#include "probe/Language.h"

std::string TVerdict::Reason() const { return std::string(DatagramFaultText(Fault, ProbeLanguage())); }

TVerdict JudgeDatagram(const TBytes& Data) {
  TDatagramCheck Check = CheckDatagram(Data);
  return {Check.Fault, std::move(Check.Text)};
}
