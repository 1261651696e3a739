#include "probe/ArrivalLine.h"

#include <cstdio>

#include "probe/Language.h"
#include "support/Utf8.h"

namespace {

std::string HexByte(unsigned Byte) {
  char Text[3];
  std::snprintf(Text, sizeof Text, "%02x", Byte & 0xFF);
  return Text;
}

std::string HexStart(const TBytes& Data) {
  std::string Hex;
  for (std::size_t I = 0; I < Data.size() && I < ExcerptBytes; ++I) {
    if (I) Hex += ' ';
    Hex += HexByte(Data[I]);
  }
  return Data.size() > ExcerptBytes ? Hex + " ..." : Hex;
}

bool IsControl(char16_t C) { return C < 0x20 || C == 0x7F; }

bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }

}  // namespace

std::string Excerpt(const std::u16string& Text, std::size_t Length) {
  std::size_t Cut = Text.size() > Length ? Length : Text.size();
  if (Cut < Text.size() && Cut > 0 && IsHighSurrogate(Text[Cut - 1])) --Cut;
  std::string Out;
  std::u16string Run;
  for (std::size_t I = 0; I < Cut; ++I) {
    if (!IsControl(Text[I])) {
      Run += Text[I];
      continue;
    }
    Out += Utf8Encode(Run) + "\\x" + HexByte(Text[I]);
    Run.clear();
  }
  Out += Utf8Encode(Run);
  return Cut < Text.size() ? Out + "..." : Out;
}

std::string SourceText(const std::string& Source, bool FromThisPC) {
  return FromThisPC ? Source + Say({" (this PC)", " (dieser PC)"}) : Source;
}

std::string ArrivalLine(const TArrival& Arrival, const TVerdict& Verdict) {
  const std::string Ttl = Arrival.TimeToLive ? std::to_string(*Arrival.TimeToLive) : "?";
  std::string Line = Arrival.Time + "  " + Arrival.Adapter + "  " + SourceText(Arrival.Source, Arrival.FromThisPC) +
                     "  ttl " + Ttl + "  " + Say({"%1 bytes", "%1 Bytes"}, {std::to_string(Arrival.Data.size())}) +
                     "  ";
  if (!Arrival.Heard) Line += Say({"not heard by echopoint", "von echopoint nicht geh\303\266rt"});
  if (Verdict.Delivered()) {
    if (Arrival.Heard) Line += Say({"delivered", "zugestellt"});
    return Line + "  \"" + Excerpt(Verdict.Text, ExcerptLength) + "\"";
  }
  if (Arrival.Heard) Line += Say({"dropped: %1", "verworfen: %1"}, {Verdict.Reason()});
  return Arrival.Data.empty() ? Line : Line + "  [" + HexStart(Arrival.Data) + "]";
}
