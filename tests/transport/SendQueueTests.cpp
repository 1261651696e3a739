/*
 * Drives TSendQueue against a scripted network, with the time passed in by hand. The fixture gives
 * the queue a send function that records or throws, a predicate that picks out the failures worth
 * waiting for, and a limit of 2000. Flush keeps a text through such failures until the limit is
 * reached, then drops it and throws; other failures drop their text at once. SendEachOnce never
 * waits and hands errors to a callback instead.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "transport/SendQueue.h"

namespace {

struct EUnreachable : std::runtime_error {
  EUnreachable() : std::runtime_error("network unreachable") {}
};

// A network that is up or away for a moment (EUnreachable); a text "too big" it always refuses.
enum class TNetwork { Up, Away };

class SendQueueTest : public ::testing::Test {
protected:
  // Queue is constructed before Network, Sent and Tries, so the send function may touch these only
  // once the fixture is complete.
  TSendQueue Queue{[this](const std::u16string& Text) { Send(Text); },
                   [](const std::exception& E) { return dynamic_cast<const EUnreachable*>(&E) != nullptr; }, 2000};
  TNetwork Network = TNetwork::Up;
  std::vector<std::u16string> Sent;
  int Tries = 0;

  void Send(const std::u16string& Text) {
    // Counted before either throw, so that failed attempts show up in Tries too.
    ++Tries;
    if (Network == TNetwork::Away) throw EUnreachable();
    if (Text == u"too big") throw std::length_error("too big");
    Sent.push_back(Text);
  }

  // Flush at Now: "wait" while texts wait, "raised: WHAT" when a text was dropped, else "sent".
  std::string FlushAt(std::uint64_t Now) {
    try {
      return Queue.Flush(Now) ? "wait" : "sent";
    } catch (const std::exception& E) {
      return std::string("raised: ") + E.what();
    }
  }
};

TEST_F(SendQueueTest, TextsGoOutInOrderWhileTheNetworkIsUp) {
  for (const char16_t* Text : {u"a", u"b", u"c"}) Queue.Add(Text);
  EXPECT_EQ(FlushAt(0), "sent");
  EXPECT_EQ(Sent, (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_TRUE(Queue.Empty());
}

TEST_F(SendQueueTest, ANetworkAwayForAMomentCostsNoText) {
  Network = TNetwork::Away;
  Queue.Add(u"a");
  EXPECT_EQ(FlushAt(1000), "wait");
  Queue.Add(u"b");
  EXPECT_EQ(FlushAt(1200), "wait");
  // The first failure was at 1000, so 1900 have passed, still under 2000.
  EXPECT_EQ(FlushAt(2900), "wait") << "gave up before its time";
  Network = TNetwork::Up;
  Queue.Add(u"c");
  EXPECT_EQ(FlushAt(2950), "sent");
  EXPECT_EQ(Sent, (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

TEST_F(SendQueueTest, ANetworkThatStaysAwayDropsTheFirstTextThenEachAtOnceUntilItIsBack) {
  Network = TNetwork::Away;
  Queue.Add(u"a");
  Queue.Add(u"b");
  EXPECT_EQ(FlushAt(0), "wait");
  EXPECT_EQ(FlushAt(2000), "raised: network unreachable");
  // The queue remembers that it gave up, so b gets no 2000 of its own; only a successful send,
  // like that of c below, restores the wait.
  EXPECT_EQ(FlushAt(2000), "raised: network unreachable") << "b waited again after a was given up";
  EXPECT_TRUE(Queue.Empty());
  Network = TNetwork::Up;
  Queue.Add(u"c");
  EXPECT_EQ(FlushAt(9000), "sent");
  Network = TNetwork::Away;
  Queue.Add(u"d");
  EXPECT_EQ(FlushAt(9100), "wait") << "a send that went through lets the next failure wait again";
  EXPECT_EQ(Sent, std::vector<std::u16string>{u"c"});
}

TEST_F(SendQueueTest, AnyOtherFailureDropsItsTextAtOnceAndTheRestGoesOnTheNextFlush) {
  Queue.Add(u"too big");
  Queue.Add(u"next");
  // The throw ends this flush with "next" still queued, which is why a second flush must follow.
  EXPECT_EQ(FlushAt(0), "raised: too big");
  EXPECT_EQ(FlushAt(0), "sent");
  EXPECT_EQ(Sent, std::vector<std::u16string>{u"next"});
}

TEST_F(SendQueueTest, AtTheEndEachTextIsTriedOnceAndEveryFailureReported) {
  Network = TNetwork::Away;
  Queue.Add(u"a");
  EXPECT_EQ(FlushAt(0), "wait");
  Queue.Add(u"b");
  std::vector<std::string> Errors;
  // The flush above already tried a once; from here only the attempts of SendEachOnce count.
  Tries = 0;
  Queue.SendEachOnce([&](const std::exception& E) { Errors.push_back(E.what()); });
  EXPECT_EQ(Tries, 2);
  EXPECT_EQ(Errors, (std::vector<std::string>{"network unreachable", "network unreachable"}));
  EXPECT_TRUE(Queue.Empty());

  Network = TNetwork::Up;
  for (const char16_t* Text : {u"too big", u"b", u"c"}) Queue.Add(Text);
  Errors.clear();
  Queue.SendEachOnce([&](const std::exception& E) { Errors.push_back(E.what()); });
  EXPECT_EQ(Errors, std::vector<std::string>{"too big"});
  EXPECT_EQ(Sent, (std::vector<std::u16string>{u"b", u"c"})) << "the texts behind a failed one stayed";
}

}  // namespace
