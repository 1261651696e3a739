#include "transport/HallAnswer.h"

#include <set>
#include <string_view>

#include "support/Utf8.h"
#include "transport/HallForms.h"

namespace {

enum TTag : std::uint8_t {
  Program = 1,
  ProgramVersion = 2,
  ComputerName = 3,
  Language = 4,
  Uptime = 5,
  Listening = 6,
  Delivered = 7,
  Dropped = 8,
  LastText = 9,
  Mailslot = 10,
  WriteFailure = 11,
  Questions = 12,
  Answered = 13,
};

constexpr std::size_t HeadSize = 4 + 1 + 4;
static_assert(static_cast<std::size_t>(TDatagramFault::InvalidUtf8) + 1 == DatagramFaultCount,
              "every fault has its count");

std::string_view CutUtf8(std::string_view Text) {
  if (Text.size() <= HallTextMaxSize) return Text;
  std::size_t End = HallTextMaxSize;
  while (End > 0 && (static_cast<std::uint8_t>(Text[End]) & 0xC0) == 0x80) --End;
  return Text.substr(0, End);
}

class TFieldWriter {
public:
  explicit TFieldWriter(TBytes& Data) : FData(Data) {}

  void Number(TTag Tag, std::uint64_t Value, std::size_t Size) {
    Head(Tag, Size);
    PutNumber(FData, Value, Size);
  }
  void Text(TTag Tag, std::string_view Text) {
    if (Text.empty()) return;
    Text = CutUtf8(Text);
    Head(Tag, Text.size());
    FData.insert(FData.end(), Text.begin(), Text.end());
  }
  // Starts a field whose value the caller appends, Size bytes of it.
  void Head(TTag Tag, std::size_t Size) {
    PutNumber(FData, Tag, 1);
    PutNumber(FData, Size, 2);
  }

private:
  TBytes& FData;
};

void PutDropped(TFieldWriter& Writer, TBytes& Data, const TDropCounts& Dropped) {
  std::size_t Reasons = 0;
  for (std::size_t I = 1; I < Dropped.size(); ++I) Reasons += Dropped[I] != 0;
  if (Reasons == 0) return;
  Writer.Head(TTag::Dropped, Reasons * 9);
  for (std::size_t I = 1; I < Dropped.size(); ++I) {
    if (Dropped[I] == 0) continue;
    PutNumber(Data, I, 1);
    PutNumber(Data, Dropped[I], 8);
  }
}

// One field's value, read by the field's own rules; false when it breaks them.
class TFieldReader {
public:
  TFieldReader(const TBytes& Data, std::size_t Offset, std::size_t Size) : FData(Data), FOffset(Offset), FSize(Size) {}

  bool Number(std::uint64_t& Value) const {
    if (FSize != 8) return false;
    Value = *GetNumber(FData, FOffset, 8);
    return true;
  }
  bool Text(std::string& Value, std::size_t From = 0) const {
    if (FSize - From > HallTextMaxSize || !Utf8DecodeStrict(FData.data() + FOffset + From, FSize - From).has_value())
      return false;
    Value.assign(FData.begin() + static_cast<std::ptrdiff_t>(FOffset + From),
                 FData.begin() + static_cast<std::ptrdiff_t>(FOffset + FSize));
    return true;
  }
  bool Listening(std::optional<THallListening>& Value) const {
    if (FSize < 12) return false;
    Value = THallListening{static_cast<std::uint32_t>(At(0, 4)), At(4, 8), {}};
    return Text(Value->Adapter, 12);
  }
  bool LastText(std::optional<THallLastText>& Value) const {
    if (FSize != 14) return false;
    Value = THallLastText{At(0, 8), {static_cast<std::uint32_t>(At(8, 4)), static_cast<std::uint16_t>(At(12, 2))}};
    return true;
  }
  bool Mailslot(TMailslotState& Value) const {
    if (FSize != 1) return false;
    const std::uint64_t State = At(0, 1);
    Value = State <= 2 ? static_cast<TMailslotState>(State) : TMailslotState::Unknown;
    return true;
  }
  bool WriteFailure(std::optional<THallWriteFailure>& Value) const {
    if (FSize != 13) return false;
    Value = THallWriteFailure{static_cast<std::uint32_t>(At(0, 4)), At(4, 8), At(12, 1) != 0};
    return true;
  }
  // Reasons this version does not know are skipped.
  bool Dropped(TDropCounts& Value) const {
    if (FSize % 9 != 0) return false;
    for (std::size_t I = 0; I < FSize; I += 9) {
      const std::uint64_t Reason = At(I, 1);
      if (Reason > 0 && Reason < DatagramFaultCount) Value[Reason] = At(I + 1, 8);
    }
    return true;
  }

private:
  std::uint64_t At(std::size_t Offset, std::size_t Size) const { return *GetNumber(FData, FOffset + Offset, Size); }

  const TBytes& FData;
  std::size_t FOffset, FSize;
};

bool ReadField(const TFieldReader& Field, std::uint8_t Tag, THallAnswer& Answer) {
  switch (Tag) {
    case TTag::Program:
      return Field.Text(Answer.Program);
    case TTag::ProgramVersion:
      return Field.Text(Answer.ProgramVersion);
    case TTag::ComputerName:
      return Field.Text(Answer.ComputerName);
    case TTag::Language:
      return Field.Text(Answer.Language);
    case TTag::Uptime:
      return Field.Number(Answer.UptimeMs);
    case TTag::Listening:
      return Field.Listening(Answer.Listening);
    case TTag::Delivered:
      return Field.Number(Answer.Delivered);
    case TTag::Dropped:
      return Field.Dropped(Answer.Dropped);
    case TTag::LastText:
      return Field.LastText(Answer.LastText);
    case TTag::Mailslot:
      return Field.Mailslot(Answer.Mailslot);
    case TTag::WriteFailure:
      return Field.WriteFailure(Answer.WriteFailure);
    case TTag::Questions:
      return Field.Number(Answer.Questions);
    case TTag::Answered:
      return Field.Number(Answer.Answered);
  }
  return true;  // a later version's field
}

}  // namespace

TBytes BuildHallAnswer(const THallAnswer& Answer) {
  TBytes Data;
  PutMagic(Data, HallAnswerMagic);
  PutNumber(Data, HallFormVersion, 1);
  PutNumber(Data, Answer.Nonce, 4);
  TFieldWriter Writer(Data);
  Writer.Text(TTag::Program, Answer.Program);
  Writer.Text(TTag::ProgramVersion, Answer.ProgramVersion);
  Writer.Text(TTag::ComputerName, Answer.ComputerName);
  Writer.Text(TTag::Language, Answer.Language);
  Writer.Number(TTag::Uptime, Answer.UptimeMs, 8);
  if (const auto& Listening = Answer.Listening) {
    const std::string_view Adapter = CutUtf8(Listening->Adapter);
    Writer.Head(TTag::Listening, 12 + Adapter.size());
    PutNumber(Data, Listening->Address, 4);
    PutNumber(Data, Listening->ForMs, 8);
    Data.insert(Data.end(), Adapter.begin(), Adapter.end());
  }
  Writer.Number(TTag::Delivered, Answer.Delivered, 8);
  PutDropped(Writer, Data, Answer.Dropped);
  if (const auto& Last = Answer.LastText) {
    Writer.Head(TTag::LastText, 14);
    PutNumber(Data, Last->AgoMs, 8);
    PutNumber(Data, Last->From.Address, 4);
    PutNumber(Data, Last->From.Port, 2);
  }
  Writer.Number(TTag::Mailslot, static_cast<std::uint8_t>(Answer.Mailslot), 1);
  if (const auto& Failure = Answer.WriteFailure) {
    Writer.Head(TTag::WriteFailure, 13);
    PutNumber(Data, Failure->Error, 4);
    PutNumber(Data, Failure->AgoMs, 8);
    PutNumber(Data, Failure->Still ? 1 : 0, 1);
  }
  Writer.Number(TTag::Questions, Answer.Questions, 8);
  Writer.Number(TTag::Answered, Answer.Answered, 8);
  return Data;
}

std::optional<THallAnswer> ParseHallAnswer(const TBytes& Data) {
  if (!StartsWith(Data, HallAnswerMagic) || Data.size() < HeadSize || Data.size() > HallAnswerMaxSize)
    return std::nullopt;
  THallAnswer Answer;
  Answer.Version = Data[4];
  if (Answer.Version < 1) return std::nullopt;
  Answer.Nonce = static_cast<std::uint32_t>(*GetNumber(Data, 5, 4));
  std::set<std::uint8_t> Seen;
  for (std::size_t Offset = HeadSize; Offset < Data.size();) {
    const std::optional<std::uint64_t> Size = GetNumber(Data, Offset + 1, 2);
    if (!Size || Data.size() - Offset - 3 < *Size) return std::nullopt;
    const std::uint8_t Tag = Data[Offset];
    if (!Seen.insert(Tag).second || !ReadField(TFieldReader(Data, Offset + 3, *Size), Tag, Answer)) return std::nullopt;
    Offset += 3 + *Size;
  }
  return Answer;
}
