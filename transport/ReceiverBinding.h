#pragma once
// Which address the receiver listens on, and when it moves (portable: the platform fills the
// list from the system's adapters, IPv4 in host byte order, in the system's order).
//
// The choice: the first address on the network the administrator named (the listen setting),
// else the first on a hardware adapter, else the first at all; none: any address.
// Following: a working binding is kept while its address is listed. The receiver moves when
// the address leaves (to none only after a grace: an address being replaced is away for a
// moment), back to the adapter it was pushed off once that has an address again, and to a
// better kind of address (the named network, a hardware adapter) when one appears.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TAdapterKind { Hardware, Virtual, Tunnel };

struct TBindingCandidate {
  std::uint32_t Address;  // IPv4, host byte order
  unsigned PrefixLength;
  unsigned long AdapterIndex;
  std::u16string AdapterName;
  TAdapterKind Kind;
};

// The administrator's value: a network ("192.168.10.0/24"; an address alone is /32) or an
// adapter's name (case ignored). Empty: none, the choice as without it.
class TListenSetting {
public:
  TListenSetting() = default;
  // None for a value that is neither an address nor a possible adapter name.
  static std::optional<TListenSetting> Parse(std::u16string_view Text);

  bool Empty() const { return FText.empty(); }
  const std::u16string& Text() const { return FText; }
  bool Matches(const TBindingCandidate& Candidate) const;

private:
  std::u16string FText;
  bool FIsNetwork = false;
  std::uint32_t FNetwork = 0;
  std::uint32_t FMask = 0;
};

// "192.168.10.0/24": the network of Address, as the listen setting takes it.
std::string NetworkText(std::uint32_t Address, unsigned PrefixLength);

// The plain choice's index in List; none: any address.
std::optional<std::size_t> ChooseBinding(const std::vector<TBindingCandidate>& List, const TListenSetting& Setting);

// "the named network", "a hardware adapter", "the first address": why the choice fell there.
enum class TChoiceReason { Setting, Hardware, First };
TChoiceReason ChoiceReason(const TBindingCandidate& Chosen, const TListenSetting& Setting);

struct TBound {
  std::uint32_t Address;
  unsigned long AdapterIndex;
};

enum class TFollowAction {
  Stay,  // the binding holds
  Move,  // listen on Target (none: any address)
  Wait,  // the bound address is away and nothing else is listed: ask again after the grace
};

struct TFollowStep {
  TFollowAction Action;
  std::optional<std::size_t> Target;  // an index into the list asked about
};

class TBindingChoice {
public:
  explicit TBindingChoice(TListenSetting Setting = {}) : FSetting(std::move(Setting)) {}

  // At activation: the plain choice, which becomes the binding.
  std::optional<std::size_t> Start(const std::vector<TBindingCandidate>& List);
  // What the receiver does with this list. GraceOver: a Wait has had its grace. SocketFailed:
  // it listens again even on the same address.
  TFollowStep Next(const std::vector<TBindingCandidate>& List, bool GraceOver = false,
                   bool SocketFailed = false) const;
  // The receiver now listens on Target of List (none: any address).
  void Moved(const std::vector<TBindingCandidate>& List, std::optional<std::size_t> Target);

  const std::optional<TBound>& Binding() const { return FBinding; }
  const std::optional<TBound>& PushedOff() const { return FPushedOff; }
  const TListenSetting& Setting() const { return FSetting; }

private:
  std::optional<std::size_t> Preferred(const std::vector<TBindingCandidate>& List) const;
  int Rank(const TBindingCandidate& Candidate) const;

  TListenSetting FSetting;
  std::optional<TBound> FBinding;    // none: any address
  std::optional<TBound> FPushedOff;  // the binding whose address left, until its adapter is back
};
