/*
 * Tests which of a PC's addresses the receiver listens on and how it follows changes.
 * TListenSetting reads the administrator's value, and ChooseBinding picks from one list by that
 * value, then by the kind of adapter, then by order. TBindingChoice adds memory: Start once, then
 * Next for each new list, and Moved after each move, so that later steps are judged from the new
 * place. The tests name adapters by short keys, and List and Named translate between these and the
 * candidates.
 */
#include <gtest/gtest.h>

#include <map>

#include "transport/ReceiverBinding.h"

namespace {

constexpr auto Hw = TAdapterKind::Hardware;
constexpr auto Virt = TAdapterKind::Virtual;
constexpr auto Tun = TAdapterKind::Tunnel;

std::uint32_t Ip(int A, int B, int C, int D) {
  return static_cast<std::uint32_t>(A) << 24 | static_cast<std::uint32_t>(B) << 16 |
         static_cast<std::uint32_t>(C) << 8 | static_cast<std::uint32_t>(D);
}

// The adapters of a laptop in a hall, each with the address it has when it has one.
const std::map<std::string, TBindingCandidate> Adapters = {
    {"vpn", {Ip(10, 8, 0, 5), 24, 2, u"VPN", Tun}},
    {"hyperv", {Ip(172, 20, 0, 1), 20, 3, u"vEthernet (Default Switch)", Virt}},
    {"wifi", {Ip(10, 78, 0, 2), 24, 4, u"WLAN", Hw}},
    {"lan", {Ip(192, 168, 10, 7), 24, 5, u"Ethernet", Hw}},
    {"lan2", {Ip(192, 168, 10, 99), 24, 5, u"Ethernet", Hw}},  // the LAN adapter's next address
    {"docker", {Ip(172, 17, 0, 1), 16, 6, u"vEthernet (Docker)", Virt}},
};

// The adapters named, in the system's order.
std::vector<TBindingCandidate> List(std::initializer_list<const char*> Names) {
  // A name that is not in the table makes at() throw, so a misspelt key cannot pass as an empty
  // list.
  std::vector<TBindingCandidate> Result;
  for (const char* Name : Names) Result.push_back(Adapters.at(Name));
  return Result;
}

// The adapter of the chosen address, or "any".
std::string Named(const std::vector<TBindingCandidate>& List, std::optional<std::size_t> Index) {
  if (!Index) return "any";
  // Looks the candidate up by address, since "lan" and "lan2" have the same adapter name and
  // number and differ only there. Index must lie within List.
  for (const auto& [Name, Candidate] : Adapters)
    if (Candidate.Address == List[*Index].Address) return Name;
  return "?";
}

TListenSetting Setting(std::u16string_view Text) {
  const auto Parsed = TListenSetting::Parse(Text);
  // An ASSERT cannot stand in a function that returns a value. A failed check therefore marks the
  // test and goes on with the default setting.
  EXPECT_TRUE(Parsed.has_value()) << "not a setting";
  return Parsed.value_or(TListenSetting{});
}

TEST(ReceiverBinding, ChoosesTheNamedNetworkThenHardwareThenTheFirstAddress) {
  struct TCase {
    std::vector<TBindingCandidate> List;
    std::u16string Setting;
    const char* Expected;
  } Cases[] = {
      {List({"lan"}), u"", "lan"},
      {List({"vpn", "hyperv", "lan"}), u"", "lan"},           // virtual and tunnel adapters listed first
      {List({"wifi", "lan"}), u"", "wifi"},                   // two of a kind: the first
      {List({"hyperv", "docker"}), u"", "hyperv"},            // a PC inside a virtual machine
      {List({"vpn"}), u"", "vpn"},                            // only a tunnel
      {List({}), u"", "any"},                                 // no address
      {List({"wifi", "lan"}), u"192.168.10.0/24", "lan"},     // the administrator's network
      {List({"wifi", "lan"}), u"192.168.10.7", "lan"},        // an address alone
      {List({"hyperv", "wifi"}), u"vEthernet (Default Switch)", "hyperv"},  // an adapter by name
      {List({"hyperv", "wifi"}), u"  vethernet (default switch) ", "hyperv"},  // case and spaces ignored
      {List({"vpn", "wifi", "lan"}), u"192.168.20.0/24", "wifi"},  // not there: as without it
      {List({"vpn", "wifi", "lan"}), u"0.0.0.0/0", "vpn"},         // every address matches
  };
  for (const TCase& Case : Cases) {
    const TListenSetting Listen = Case.Setting.empty() ? TListenSetting{} : Setting(Case.Setting);
    EXPECT_EQ(Named(Case.List, ChooseBinding(Case.List, Listen)), Case.Expected)
        << "setting \"" << std::string(Case.Setting.begin(), Case.Setting.end()) << "\"";
  }
}

TEST(ReceiverBinding, SaysWhyTheChoiceFellThere) {
  const TListenSetting Listen = Setting(u"WLAN");
  // The reason is worked out from one candidate and the setting, without the list. First therefore
  // stands for an adapter that neither matches the setting nor is hardware.
  EXPECT_EQ(ChoiceReason(Adapters.at("wifi"), Listen), TChoiceReason::Setting);
  EXPECT_EQ(ChoiceReason(Adapters.at("lan"), Listen), TChoiceReason::Hardware);
  EXPECT_EQ(ChoiceReason(Adapters.at("docker"), Listen), TChoiceReason::First);
}

TEST(ReceiverBinding, ParsesTheAdministratorsValue) {
  struct TCase {
    std::u16string Text;
    bool Valid;
    bool MatchesLan;  // 192.168.10.7 on "Ethernet"
  } Cases[] = {
      {u"192.168.10.0/24", true, true},
      {u"192.168.10.0/25", true, true},
      {u"192.168.10.128/25", true, false},
      {u"192.168.10.7/32", true, true},
      {u"192.168.0.0/16", true, true},
      {u"0.0.0.0/0", true, true},
      {u"Ethernet", true, true},
      {u"ETHERNET", true, true},
      {u"Ethernet 2", true, false},
      {u"", true, false},
      {u"192.168.10.0/33", false, false},
      {u"192.168.10/24", false, false},
      {u"192.168.10.256", false, false},
      {u"192.168.010.0/24", false, false},
      {u"1.2.3.4.5", false, false},
      {u"/24", false, false},
      {u"LAN\nx", false, false},
  };
  for (const TCase& Case : Cases) {
    const std::string Shown(Case.Text.begin(), Case.Text.end());
    const auto Parsed = TListenSetting::Parse(Case.Text);
    EXPECT_EQ(Parsed.has_value(), Case.Valid) << Shown;
    if (Parsed) {
      EXPECT_EQ(Parsed->Matches(Adapters.at("lan")), Case.MatchesLan) << Shown;
    }
  }
}

TEST(ReceiverBinding, NamesTheNetworkOfAnAddressAsTheSettingTakesIt) {
  EXPECT_EQ(NetworkText(Ip(192, 168, 10, 7), 24), "192.168.10.0/24");
  // The bits behind the prefix are cleared: /12 leaves the upper four bits of the second byte, and
  // 78 (0100 1110) becomes 64.
  EXPECT_EQ(NetworkText(Ip(10, 78, 200, 9), 12), "10.64.0.0/12");
  EXPECT_EQ(NetworkText(Ip(10, 0, 0, 1), 32), "10.0.0.1/32");
  EXPECT_EQ(NetworkText(Ip(10, 0, 0, 1), 0), "0.0.0.0/0");
  const std::string Text = NetworkText(Ip(172, 20, 3, 1), 20);
  EXPECT_TRUE(Setting(std::u16string(Text.begin(), Text.end())).Matches(Adapters.at("hyperv")));
}

// A sequence of address lists as the system reports them while echopoint runs.
struct TStep {
  std::vector<TBindingCandidate> List;
  // Whether the wait for a vanished address has run out. The test passes it in with each step, so
  // no real time has to go by.
  bool GraceOver;
  TFollowAction Action;
  // Null for Wait, whose target is not compared.
  const char* Target;  // where it listens after the step
};

// Plays one story: First is the list at the start, and each step gives the next list and what must
// come of it. The steps share one TBindingChoice, so each expectation depends on all the steps
// before it.
void Walk(const char* Name, const std::vector<TBindingCandidate>& First, const char* Start,
          const std::vector<TStep>& Steps, const TListenSetting& Listen = {}) {
  SCOPED_TRACE(Name);
  TBindingChoice Choice(Listen);
  ASSERT_EQ(Named(First, Choice.Start(First)), Start);
  int Number = 0;
  for (const TStep& Step : Steps) {
    ++Number;
    const TFollowStep Next = Choice.Next(Step.List, Step.GraceOver);
    EXPECT_EQ(Next.Action, Step.Action) << "step " << Number;
    if (Next.Action == TFollowAction::Move) {
      EXPECT_EQ(Named(Step.List, Next.Target), Step.Target) << "step " << Number;
      // Reports the move before the next list is shown. Without it the choice would not learn that
      // it now listens elsewhere, and the later steps would be judged from the old address.
      Choice.Moved(Step.List, Next.Target);
    } else if (Next.Action == TFollowAction::Stay) {
      EXPECT_EQ(Named(Step.List, Next.Target), Step.Target) << "step " << Number;
    }
  }
}

constexpr auto Stay = TFollowAction::Stay;
constexpr auto Move = TFollowAction::Move;
constexpr auto Wait = TFollowAction::Wait;

// A working address is not left for one of the same kind or a lesser one, whatever the order of
// the list. Started fresh on Wi-Fi and LAN, the choice would be the Wi-Fi, the first of two
// hardware adapters. Already on the LAN, it stays.
TEST(ReceiverBinding, StaysOnAWorkingBinding) {
  Walk("a VPN connects and disconnects", List({"lan"}), "lan",
       {{List({"vpn", "lan"}), false, Stay, "lan"}, {List({"lan"}), false, Stay, "lan"}});
  Walk("a Wi-Fi listed first comes up", List({"lan"}), "lan", {{List({"wifi", "lan"}), false, Stay, "lan"}});
  Walk("a virtual switch appears", List({"lan"}), "lan", {{List({"hyperv", "docker", "lan"}), false, Stay, "lan"}});
}

TEST(ReceiverBinding, WaitsOutAMomentWithoutTheAddress) {
  Walk("the LAN's address away for less than the grace", List({"lan"}), "lan",
       {{List({}), false, Wait, nullptr}, {List({"lan"}), true, Stay, "lan"}});
  // The wait applies when no address is left. Once it is over the receiver listens on any address,
  // and it goes back as soon as the LAN has an address, without a second wait.
  Walk("the LAN's address away for longer", List({"lan"}), "lan",
       {{List({}), false, Wait, nullptr}, {List({}), true, Move, "any"}, {List({"lan"}), false, Move, "lan"}});
  Walk("the address replaced on the same adapter", List({"lan"}), "lan",
       {{List({}), false, Wait, nullptr}, {List({"lan2"}), true, Move, "lan2"}, {List({"lan2"}), false, Stay, "lan2"}});
  // With another hardware address at hand there is nothing to wait for: the move comes in the same
  // step, before the grace is over.
  Walk("replaced at once", List({"lan"}), "lan", {{List({"lan2"}), false, Move, "lan2"}});
}

TEST(ReceiverBinding, FallsOverAndMovesBackWhenThePushedOffAdapterReturns) {
  Walk("the administrator's adapter gone with the Wi-Fi up, and back", List({"wifi", "lan"}), "lan",
       {{List({"wifi"}), false, Move, "wifi"}, {List({"wifi", "lan"}), false, Move, "lan"}},
       Setting(u"Ethernet"));
  // Wi-Fi and LAN are both hardware, so the kind gives no reason to leave the working Wi-Fi. It
  // goes back because the LAN was the adapter it was pushed off. The VPN that appears in between
  // changes nothing.
  Walk("the cable pulled and put back", List({"lan", "wifi"}), "lan",
       {{List({"wifi"}), false, Move, "wifi"},
        {List({"vpn", "wifi"}), false, Stay, "wifi"},
        {List({"vpn", "lan", "wifi"}), false, Move, "lan"},
        {List({"vpn", "lan", "wifi"}), false, Stay, "lan"}});
  Walk("back with another address from the DHCP server", List({"lan", "wifi"}), "lan",
       {{List({"wifi"}), false, Move, "wifi"}, {List({"lan2", "wifi"}), false, Move, "lan2"}});
  // The adapter it was pushed off is remembered through several moves: from LAN to Wi-Fi, to any
  // address, back to Wi-Fi and at last to the LAN.
  Walk("the Wi-Fi goes too, then the LAN returns", List({"lan", "wifi"}), "lan",
       {{List({"wifi"}), false, Move, "wifi"},
        {List({}), false, Wait, nullptr},
        {List({}), true, Move, "any"},
        {List({"wifi"}), false, Move, "wifi"},
        {List({"lan", "wifi"}), false, Move, "lan"}});
}

// Going up in rank needs no loss first: from any address to the VPN, from the VPN or a virtual
// adapter to hardware, and from hardware to the administrator's network. In the last walk both
// adapters are hardware, so the setting alone makes the difference.
TEST(ReceiverBinding, MovesToABetterKindOfAddressWhenOneAppears) {
  Walk("started before the LAN was up", List({"hyperv"}), "hyperv",
       {{List({"hyperv", "lan"}), false, Move, "lan"}, {List({"hyperv", "lan"}), false, Stay, "lan"}});
  Walk("started without any address", List({}), "any",
       {{List({}), false, Stay, "any"}, {List({"vpn"}), false, Move, "vpn"}, {List({"vpn", "lan"}), false, Move, "lan"}});
  Walk("the administrator's network comes up", List({"wifi"}), "wifi",
       {{List({"wifi", "lan"}), false, Move, "lan"}, {List({"wifi", "lan"}), false, Stay, "lan"}},
       Setting(u"192.168.10.0/24"));
}

TEST(ReceiverBinding, ListensAgainWhenItsSocketFails) {
  TBindingChoice Choice;
  const auto Lan = List({"wifi", "lan"});
  Choice.Start(List({"lan"}));
  // The third argument says that the socket failed. The address is still there, which would
  // otherwise mean Stay, but the answer is Move to the same address so that a new socket is
  // opened. The Wi-Fi, though listed first, is not taken instead.
  const TFollowStep Step = Choice.Next(Lan, false, true);
  EXPECT_EQ(Step.Action, Move);
  EXPECT_EQ(Named(Lan, Step.Target), "lan");
  // With a failed socket there is nothing left to keep, so an empty list leads to a move at once
  // where it would otherwise mean Wait.
  EXPECT_EQ(Choice.Next(List({}), false, true).Action, Move) << "no address: listens on any address at once";
}

}  // namespace
