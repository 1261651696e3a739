/*
 * Parses the listen setting, ranks the listed addresses against it and decides when a running
 * receiver changes its address. TBindingChoice holds the state: Start sets the binding, Next only
 * works out a step from a fresh list, and Moved records it once the caller listens there. Indices
 * refer to the list passed in, so Moved needs the same list that Next was given.
 */
#include "transport/ReceiverBinding.h"

#include <algorithm>

namespace {

bool IsAddressCharacter(char16_t C) { return (C >= u'0' && C <= u'9') || C == u'.' || C == u'/'; }

// A decimal number up to Max, no sign, no leading zeros beyond a single 0.
std::optional<unsigned> ParseNumber(std::u16string_view Text, unsigned Max) {
  // At most three digits keep Value at 999 or below, so it cannot overflow before the comparison
  // with Max.
  if (Text.empty() || Text.size() > 3 || (Text.size() > 1 && Text[0] == u'0')) return std::nullopt;
  unsigned Value = 0;
  for (const char16_t C : Text) {
    if (C < u'0' || C > u'9') return std::nullopt;
    Value = Value * 10 + static_cast<unsigned>(C - u'0');
  }
  if (Value > Max) return std::nullopt;
  return Value;
}

std::optional<std::uint32_t> ParseIPv4(std::u16string_view Text) {
  std::uint32_t Address = 0;
  for (int Part = 0; Part < 4; ++Part) {
    // The last part takes all that remains, so surplus parts are refused: "1.2.3.4.5" leaves
    // "4.5", and its dot fails in ParseNumber.
    const std::size_t Dot = Part < 3 ? Text.find(u'.') : Text.size();
    if (Dot == std::u16string_view::npos) return std::nullopt;
    const std::optional<unsigned> Byte = ParseNumber(Text.substr(0, Dot), 255);
    if (!Byte) return std::nullopt;
    Address = (Address << 8) | *Byte;
    // After the last part Dot + 1 lies past the end, and removing more than the view holds is
    // undefined.
    Text.remove_prefix(std::min(Dot + 1, Text.size()));
  }
  return Address;
}

std::u16string_view Trimmed(std::u16string_view Text) {
  while (!Text.empty() && (Text.front() == u' ' || Text.front() == u'\t')) Text.remove_prefix(1);
  while (!Text.empty() && (Text.back() == u' ' || Text.back() == u'\t')) Text.remove_suffix(1);
  return Text;
}

char16_t Folded(char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C - u'A' + u'a') : C; }

bool SameName(std::u16string_view A, std::u16string_view B) {
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(), [](char16_t X, char16_t Y) { return Folded(X) == Folded(Y); });
}

std::optional<std::size_t> Find(const std::vector<TBindingCandidate>& List, std::uint32_t Address) {
  for (std::size_t I = 0; I < List.size(); ++I)
    if (List[I].Address == Address) return I;
  return std::nullopt;
}

std::optional<std::size_t> FirstOn(const std::vector<TBindingCandidate>& List, unsigned long AdapterIndex) {
  for (std::size_t I = 0; I < List.size(); ++I)
    if (List[I].AdapterIndex == AdapterIndex) return I;
  return std::nullopt;
}

}  // namespace

std::optional<TListenSetting> TListenSetting::Parse(std::u16string_view Text) {
  Text = Trimmed(Text);
  TListenSetting Setting;
  Setting.FText = std::u16string(Text);
  // Text made only of digits, dots and slashes has to parse as a network: "10.0.0" is refused, not
  // taken for a name. Other text is a name unless it holds control characters, and empty text
  // gives a setting that matches nothing.
  if (Text.empty() || !std::all_of(Text.begin(), Text.end(), IsAddressCharacter)) {
    const bool Printable = std::all_of(Text.begin(), Text.end(), [](char16_t C) { return C >= u' '; });
    return Printable ? std::optional(Setting) : std::nullopt;
  }
  const std::size_t Slash = Text.find(u'/');
  const std::optional<std::uint32_t> Address = ParseIPv4(Text.substr(0, Slash));
  const std::optional<unsigned> Prefix =
      Slash == std::u16string_view::npos ? std::optional(32u) : ParseNumber(Text.substr(Slash + 1), 32);
  if (!Address || !Prefix) return std::nullopt;
  Setting.FIsNetwork = true;
  Setting.FMask = *Prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - *Prefix);
  Setting.FNetwork = *Address & Setting.FMask;
  return Setting;
}

bool TListenSetting::Matches(const TBindingCandidate& Candidate) const {
  if (Empty()) return false;
  if (FIsNetwork) return (Candidate.Address & FMask) == FNetwork;
  return SameName(Candidate.AdapterName, FText);
}

std::string NetworkText(std::uint32_t Address, unsigned PrefixLength) {
  const std::uint32_t Mask = PrefixLength == 0 ? 0 : ~std::uint32_t{0} << (32 - std::min(PrefixLength, 32u));
  const std::uint32_t Network = Address & Mask;
  return std::to_string(Network >> 24) + "." + std::to_string((Network >> 16) & 255) + "." +
         std::to_string((Network >> 8) & 255) + "." + std::to_string(Network & 255) + "/" +
         std::to_string(std::min(PrefixLength, 32u));
}

TChoiceReason ChoiceReason(const TBindingCandidate& Chosen, const TListenSetting& Setting) {
  if (Setting.Matches(Chosen)) return TChoiceReason::Setting;
  return Chosen.Kind == TAdapterKind::Hardware ? TChoiceReason::Hardware : TChoiceReason::First;
}

std::optional<std::size_t> ChooseBinding(const std::vector<TBindingCandidate>& List, const TListenSetting& Setting) {
  std::optional<std::size_t> Best;
  // The enumerators' order is the ranking, lowest best. The strict comparison keeps the earlier
  // candidate on a tie, and only an empty list gives none.
  for (std::size_t I = 0; I < List.size(); ++I)
    if (!Best || ChoiceReason(List[I], Setting) < ChoiceReason(List[*Best], Setting)) Best = I;
  return Best;
}

std::optional<std::size_t> TBindingChoice::Start(const std::vector<TBindingCandidate>& List) {
  const std::optional<std::size_t> Chosen = ChooseBinding(List, FSetting);
  FPushedOff.reset();
  FBinding.reset();
  if (Chosen) FBinding = TBound{List[*Chosen].Address, List[*Chosen].AdapterIndex};
  return Chosen;
}

int TBindingChoice::Rank(const TBindingCandidate& Candidate) const {
  return static_cast<int>(ChoiceReason(Candidate, FSetting));
}

// Back to the adapter the receiver was pushed off (its old address first) once it has one.
std::optional<std::size_t> TBindingChoice::Preferred(const std::vector<TBindingCandidate>& List) const {
  if (FPushedOff) {
    if (const auto Home = Find(List, FPushedOff->Address)) return Home;
    // The adapter may come back with a different address, so its first listed one will do.
    if (const auto Home = FirstOn(List, FPushedOff->AdapterIndex)) return Home;
  }
  return ChooseBinding(List, FSetting);
}

TFollowStep TBindingChoice::Next(const std::vector<TBindingCandidate>& List, bool GraceOver, bool SocketFailed) const {
  const std::optional<std::size_t> Target = Preferred(List);
  const std::optional<std::size_t> Current = FBinding ? Find(List, FBinding->Address) : std::nullopt;
  if (!FBinding) return {Target || SocketFailed ? TFollowAction::Move : TFollowAction::Stay, Target};
  if (!Current) {
    if (Target || GraceOver || SocketFailed) return {TFollowAction::Move, Target};
    return {TFollowAction::Wait, std::nullopt};
  }
  // Current was found, so the list is not empty and Preferred has returned an index: Target can be
  // read here. BackHome moves the receiver even to an address of equal or lower rank.
  const bool BackHome = FPushedOff && List[*Target].AdapterIndex == FPushedOff->AdapterIndex &&
                        List[*Current].AdapterIndex != FPushedOff->AdapterIndex;
  // Equal rank is no reason to move. Bound to a virtual adapter (2), the receiver moves when a
  // hardware one (1) appears, but a second hardware adapter does not draw it off the first.
  if (*Target != *Current && (BackHome || Rank(List[*Target]) < Rank(List[*Current])))
    return {TFollowAction::Move, Target};
  return {SocketFailed ? TFollowAction::Move : TFollowAction::Stay, Current};
}

void TBindingChoice::Moved(const std::vector<TBindingCandidate>& List, std::optional<std::size_t> Target) {
  std::optional<TBound> New;
  if (Target) New = TBound{List[*Target].Address, List[*Target].AdapterIndex};
  // This compares the old binding with the new list, so it must run before FBinding is
  // overwritten. A move away from an address still listed is no push-off.
  const bool Left = FBinding && !Find(List, FBinding->Address);
  // The first adapter lost stays the home through further moves: pushed from A to B and then to C,
  // the receiver still returns to A. A new address on the same adapter does not count as pushed
  // off.
  if (Left && !FPushedOff && (!New || New->AdapterIndex != FBinding->AdapterIndex)) FPushedOff = FBinding;
  if (FPushedOff && New && New->AdapterIndex == FPushedOff->AdapterIndex) FPushedOff.reset();
  FBinding = New;
}
