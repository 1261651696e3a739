/*
 * Tests when TAnswerPolicy lets a question from the network be answered and with which reason it
 * refuses one, and the subnet check IsHostOf by itself. The policy gets its subnets from a
 * callback and the time in milliseconds as an argument, so the tests set both by hand and never
 * sleep. It carries state from one call to the next: the subnets it has read and the answers of
 * the last second. The tests therefore either build a fresh policy for each case or walk a single
 * one through rising times.
 */
#include <gtest/gtest.h>

#include "transport/AnswerPolicy.h"
#include "transport/MulticastEndpoint.h"

namespace {

// Each part is made unsigned before its shift, as 198 << 24 would overflow an int. Address(198,
// 18, 0, 3) gives 0xC6120003.
constexpr std::uint32_t Address(int A, int B, int C, int D) {
  return static_cast<std::uint32_t>(A) << 24 | static_cast<std::uint32_t>(B) << 16 |
         static_cast<std::uint32_t>(C) << 8 | static_cast<std::uint32_t>(D);
}

// The PC's own adapters: the hall's LAN and a small point-to-point link.
const std::vector<TSubnet> Subnets = {{Address(198, 18, 0, 3), 24}, {Address(10, 1, 1, 1), 31}};

TEST(AnswerPolicy, AnswersOnlyAHostOfItsOwnSubnetsAndNeverTheTextsPort) {
  struct Case {
    const char* Name;
    TIPv4Endpoint Asker;
    TAnswerRefusal Expected;
  };
  const Case Cases[] = {
      {"a PC of the LAN", {Address(198, 18, 0, 1), 50000}, TAnswerRefusal::None},
      {"this PC itself", {Address(198, 18, 0, 3), 50000}, TAnswerRefusal::None},
      {"this PC's loopback", {Address(127, 0, 0, 1), 50000}, TAnswerRefusal::None},
      {"the other end of a point-to-point link", {Address(10, 1, 1, 0), 50000}, TAnswerRefusal::None},
      {"the texts' port, from the LAN", {Address(198, 18, 0, 1), CVPort}, TAnswerRefusal::TextPort},
      {"another subnet", {Address(198, 18, 1, 1), 50000}, TAnswerRefusal::OutsideSubnets},
      {"far away", {Address(8, 8, 8, 8), 53}, TAnswerRefusal::OutsideSubnets},
      {"the LAN's network address", {Address(198, 18, 0, 0), 50000}, TAnswerRefusal::OutsideSubnets},
      {"the LAN's broadcast address", {Address(198, 18, 0, 255), 50000}, TAnswerRefusal::OutsideSubnets},
      {"any address", {0, 50000}, TAnswerRefusal::NotAHost},
      {"the texts' group", {Address(224, 0, 0, 1), 50000}, TAnswerRefusal::NotAHost},
      {"the broadcast address", {Address(255, 255, 255, 255), 50000}, TAnswerRefusal::NotAHost},
  };
  std::uint64_t Now = 0;
  for (const Case& C : Cases) {
    // A fresh policy for each case, so that no earlier answer counts against this asker and only
    // the address and port decide.
    TAnswerPolicy Policy([] { return Subnets; });
    EXPECT_EQ(Policy.Decide(C.Asker, Now += 10'000), C.Expected) << C.Name;
  }
}

TEST(AnswerPolicy, AnswersEachAskerOnceASecondAndAFewInAll) {
  struct Step {
    int Host;           // 198.18.0.Host asks
    std::uint64_t Now;  // ms
    TAnswerRefusal Expected;
  };
  // At 1005 the answers at 1000, 1001, 1002, 1003 and 1004 fill the second, so PC 7 is refused. PC
  // 1 at 1500 fails both limits and gets AskerTooSoon, so its own limit is the one reported. A
  // refusal uses up nothing: PC 7 is answered at 2000, less than a second after it was turned
  // away.
  const Step Steps[] = {
      {1, 0, TAnswerRefusal::None},       {1, 999, TAnswerRefusal::AskerTooSoon},
      {1, 1000, TAnswerRefusal::None},  // a second later
      {2, 1001, TAnswerRefusal::None},    {4, 1002, TAnswerRefusal::None},
      {5, 1003, TAnswerRefusal::None},    {6, 1004, TAnswerRefusal::None},  // five within the last second
      {7, 1005, TAnswerRefusal::TooMany}, {1, 1500, TAnswerRefusal::AskerTooSoon},
      {7, 2000, TAnswerRefusal::None},  // the answer at 1000 is a second old
      {8, 2000, TAnswerRefusal::TooMany}, {8, 2001, TAnswerRefusal::None},
      {2, 2001, TAnswerRefusal::TooMany},  // due again, but four of the last second remain
      {2, 2003, TAnswerRefusal::None},
  };
  TAnswerPolicy Policy([] { return Subnets; });
  for (const Step& S : Steps)
    EXPECT_EQ(Policy.Decide({Address(198, 18, 0, S.Host), 50000}, S.Now), S.Expected)
        << "PC " << S.Host << " at " << S.Now;
}

TEST(AnswerPolicy, ReadsTheSubnetsAtMostOnceASecondAndOnlyForAQuestionThatPassedTheRest) {
  int Reads = 0;
  std::vector<TSubnet> Now = Subnets;
  // Captures by reference, so a later change to Now is seen at the policy's next read and not
  // before.
  TAnswerPolicy Policy([&] {
    ++Reads;
    return Now;
  });
  const TIPv4Endpoint Outsider = {Address(10, 9, 9, 9), 50000};
  for (std::uint64_t Ms = 0; Ms < 1000; Ms += 10)
    EXPECT_EQ(Policy.Decide(Outsider, Ms), TAnswerRefusal::OutsideSubnets);
  EXPECT_EQ(Policy.Decide({Address(198, 18, 0, 1), CVPort}, 500), TAnswerRefusal::TextPort);
  EXPECT_EQ(Reads, 1);
  Now.push_back({Address(10, 9, 9, 1), 24});  // an adapter gets an address of the asker's subnet
  // The list read at 0 still holds at 999 and is read again at 1000. The many refusals before do
  // not start the asker's own second, or it would be too soon at 1000.
  EXPECT_EQ(Policy.Decide(Outsider, 999), TAnswerRefusal::OutsideSubnets);
  EXPECT_EQ(Policy.Decide(Outsider, 1000), TAnswerRefusal::None);
  EXPECT_EQ(Reads, 2);
}

TEST(AnswerPolicy, IsHostOfASubnetOfEveryPrefixLength) {
  struct Case {
    std::uint32_t Address;
    TSubnet Subnet;
    bool Expected;
  };
  const Case Cases[] = {
      {Address(192, 168, 1, 7), {Address(192, 168, 1, 1), 24}, true},
      {Address(192, 168, 2, 7), {Address(192, 168, 1, 1), 24}, false},
      {Address(192, 168, 1, 127), {Address(192, 168, 1, 1), 25}, false},  // its broadcast address
      {Address(192, 168, 1, 129), {Address(192, 168, 1, 1), 25}, false},  // the other half
      {Address(10, 200, 3, 4), {Address(10, 0, 0, 1), 8}, true},
      {Address(10, 0, 0, 1), {Address(10, 0, 0, 0), 31}, true},
      {Address(10, 0, 0, 2), {Address(10, 0, 0, 0), 31}, false},
      {Address(10, 0, 0, 5), {Address(10, 0, 0, 5), 32}, true},
      {Address(10, 0, 0, 6), {Address(10, 0, 0, 5), 32}, false},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(IsHostOf(C.Address, C.Subnet), C.Expected)
        << AddressText(C.Address) << " in " << AddressText(C.Subnet.Address) << "/" << int(C.Subnet.PrefixLength);
}

}  // namespace
