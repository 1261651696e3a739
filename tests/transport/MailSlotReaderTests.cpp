/*
 * Tests TMailSlotReader on real mailslots. A reading thread takes the messages in and queues them,
 * and a posted notification makes the thread that dispatches it hand the queue to the handler. So
 * nothing arrives until a test pumps or dispatches. Several tests take the notification out with
 * TakeNotifications and hold it back, which fixes what is in the queue before they dispatch it by
 * hand. Start, Finish and the destructor are tested for what happens to messages already written.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "platform/ErrorReport.h"
#include "tests/helpers/MailSlotTestSupport.h"
#include "tests/helpers/Wine.h"
#include "transport/win/MailSlotReader.h"

namespace {

class MailSlotReaderTest : public ::testing::Test {
protected:
  void Listen() {
    Reader.SetOnMessage([this](TMailSlotReader& Sender, std::u16string Text) {
      EXPECT_EQ(&Sender, &Reader);
      Received.push_back(std::move(Text));
    });
  }
  // Counts all texts in Received, not just new ones, and accepts more than Count. The tests
  // compare the contents afterwards, so a text too many still shows there.
  bool Receive(std::size_t Count) {
    return PumpUntil([&] { return Received.size() >= Count; });
  }
  // A failed ASSERT in a helper leaves only the helper: the test is marked as failed but runs on.
  void Write(const std::string& Bytes) { ASSERT_TRUE(WriteRaw(Name, Bytes)); }
  // Queues the texts while no handler is assigned, each once its notification is posted (a
  // handled one lets the next text post again), and returns the last notification, not yet
  // handled: every text then waits in the queue.
  MSG QueueWithoutHandler(const std::vector<std::string>& Bytes) {
    MSG Pending = {};
    for (const std::string& Each : Bytes) {
      // Pending starts zeroed, so the first round has nothing to dispatch. For "one", "two",
      // "three" the notification of "one" is handled, without a handler to take the text, before
      // "two" is written, and that of "three" is returned.
      if (Pending.message) DispatchMessageW(&Pending);
      Write(Each);
      const std::vector<MSG> Taken = TakeNotifications(1);
      EXPECT_EQ(Taken.size(), 1u);
      if (!Taken.empty()) Pending = Taken.front();
    }
    return Pending;
  }

  // Must stay above Reader, which is built from it: members are initialized in the order they are
  // declared.
  const std::u16string Name = UniqueName();
  TMailSlotReader Reader{Name, false};
  std::vector<std::u16string> Received;
};

using Texts = std::vector<std::u16string>;

TEST_F(MailSlotReaderTest, MessagesQueuedBeforeTheLoopRunsComeOutInOneDelivery) {
  MSG Pending = QueueWithoutHandler({"one", "two", "three"});
  Listen();
  // This one dispatch must empty the queue. A notification still found after it would mean a
  // needless second delivery.
  DispatchMessageW(&Pending);
  EXPECT_EQ(Received, (Texts{u"one", u"two", u"three"}));
  EXPECT_TRUE(TakeNotifications(1, 300).empty());
}

TEST_F(MailSlotReaderTest, MessagesArrivingWhileANotificationIsOnItsWayGoOutWithIt) {
  Listen();
  Write("one");
  std::vector<MSG> Pending = TakeNotifications(1);
  ASSERT_EQ(Pending.size(), 1u);
  Write("two");
  Write("three");
  // The reader posts nothing more while a notification is unhandled, however many texts join the
  // queue in the meantime.
  EXPECT_TRUE(TakeNotifications(1, 500).empty()) << "a second notification while the first was on its way";
  DispatchMessageW(&Pending[0]);
  ASSERT_TRUE(Receive(3));
  EXPECT_EQ(Received, (Texts{u"one", u"two", u"three"}));
}

TEST_F(MailSlotReaderTest, MessagesWaitWhileNoHandlerIsAssigned) {
  MSG Pending = QueueWithoutHandler({"first", "second"});
  DispatchMessageW(&Pending);
  Listen();
  // Assigning a handler delivers nothing by itself. The waiting texts go out with the notification
  // of the next message, ahead of it, so the order holds.
  EXPECT_TRUE(Received.empty());
  Write("third");
  ASSERT_TRUE(Receive(3));
  EXPECT_EQ(Received, (Texts{u"first", u"second", u"third"}));
}

struct TContentCase {
  const char* What;
  std::string Bytes;
  std::u16string Text;
};

TEST_F(MailSlotReaderTest, MessageBytesBecomeTheText) {
  // The bytes are converted with the system's ANSI code page: 0x80 is the euro sign in 1252 and
  // may be another character elsewhere.
  if (GetACP() != 1252) GTEST_SKIP() << "the expected texts are those of ANSI code page 1252";
  const std::string Largest(65535, 'x');
  const TContentCase Cases[] = {
      {"plain text", "hello", u"hello"},
      {"zero byte inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"bytes above 127", "\xE4\xF6\xFC\x80\x9F\xFF", u"\u00E4\u00F6\u00FC\u20AC\u0178\u00FF"},
      {"65535 bytes", Largest, std::u16string(Largest.begin(), Largest.end())},
  };
  Listen();
  for (const TContentCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    // Receive counts from the start of Received, so a text left from the case before would satisfy
    // it at once.
    Received.clear();
    Write(Case.Bytes);
    ASSERT_TRUE(Receive(1));
    EXPECT_EQ(Received, Texts{Case.Text});
  }
}

TEST_F(MailSlotReaderTest, ZeroByteMessageIsAnEmptyText) {
  if (IsRunningOnWine()) GTEST_SKIP() << "Wine fails the read of a zero-byte mailslot message (error 109)";
  Listen();
  Write("");
  Write("after");
  ASSERT_TRUE(Receive(2));
  EXPECT_EQ(Received, (Texts{u"", u"after"}));
}

TEST_F(MailSlotReaderTest, OverlongWriteFailsAndNothingArrives) {
  if (IsRunningOnWine()) GTEST_SKIP() << "Wine accepts a write over the maximum message size and cuts it";
  Listen();
  EXPECT_FALSE(WriteRaw(Name, std::string(65536, 'x')));
  // A second, valid message shows that the refused one left nothing behind: had part of it
  // arrived, it would stand before "after".
  Write("after");
  ASSERT_TRUE(Receive(1));
  EXPECT_EQ(Received, Texts{u"after"});
}

TEST_F(MailSlotReaderTest, RaisingHandlerLosesItsTextAndLeavesTheRestQueued) {
  std::vector<std::string> Reports;
  // An error thrown by the handler during a dispatch ends up in this report and does not leave
  // DispatchMessageW. The function refers to the local Reports, so the previous one has to be put
  // back before the test ends.
  const TErrorReport Previous = SetErrorReport([&](const std::exception& E) { Reports.push_back(E.what()); });
  MSG Pending = QueueWithoutHandler({"one", "bad", "three"});
  Reader.SetOnMessage([this](TMailSlotReader&, std::u16string Text) {
    Received.push_back(Text);
    if (Text == u"bad") throw std::runtime_error("handler failed");
  });
  DispatchMessageW(&Pending);
  EXPECT_EQ(Received, (Texts{u"one", u"bad"}));
  EXPECT_EQ(Reports, std::vector<std::string>{"handler failed"});
  // The error stops the delivery after "bad", which is not offered again. The reader posts a new
  // notification for "three", which would otherwise wait until another message came.
  std::vector<MSG> ForTheRest = TakeNotifications(1);
  ASSERT_EQ(ForTheRest.size(), 1u) << "no notification for the entries behind the raising one";
  DispatchMessageW(&ForTheRest[0]);
  EXPECT_EQ(Received, (Texts{u"one", u"bad", u"three"}));
  Write("four");
  ASSERT_TRUE(Receive(4));
  EXPECT_EQ(Received, (Texts{u"one", u"bad", u"three", u"four"}));
  EXPECT_EQ(Reports.size(), 1u);
  SetErrorReport(Previous);
}

// The end of the program: what was written before Finish goes out, whether it waits in the
// queue with its notification or is still unread in the mailslot; nothing after it.
TEST_F(MailSlotReaderTest, FinishDeliversEverythingWrittenBeforeIt) {
  Listen();
  Texts Expected;
  // Nothing is pumped while these are written, so all 300 are still undelivered when Finish is
  // called.
  for (int I = 0; I < 300; ++I) {
    const std::string Text = "text " + std::to_string(I);
    Write(Text);
    Expected.push_back(AsciiToUnicode(Text));
  }
  // A message that looks like a mark for the end must be delivered like the others. Its length is
  // given because it begins with a zero byte: 1 + 33 = 34.
  const std::string LikeAnEnd("\0end of reading 1 0000000000000001", 34);
  Write(LikeAnEnd);
  Expected.push_back(std::u16string(LikeAnEnd.begin(), LikeAnEnd.end()));
  Reader.Finish();
  EXPECT_EQ(Received, Expected);
  // The result is left unchecked, since all that matters is that the text does not arrive.
  WriteRaw(Name, "after the end");
  PumpFor(300);
  EXPECT_EQ(Received.size(), Expected.size());
}

TEST_F(MailSlotReaderTest, FinishPassesAHandlerErrorOnAndDeliversNothingMore) {
  Reader.SetOnMessage([this](TMailSlotReader&, std::u16string Text) {
    Received.push_back(Text);
    if (Text == u"bad") throw std::runtime_error("handler failed");
  });
  Write("one");
  Write("bad");
  Write("three");
  // Here the handler's error reaches the caller of Finish, unlike in a dispatch, where it goes to
  // the error report. The text behind the failing one is dropped.
  EXPECT_THROW(Reader.Finish(), std::runtime_error);
  PumpFor(300);
  EXPECT_EQ(Received, (Texts{u"one", u"bad"}));
}

TEST(MailSlotReader, SuspendedReaderReadsAfterStart) {
  const std::u16string Name = UniqueName();
  TMailSlotReader Reader(Name, true);
  Texts Received;
  Reader.SetOnMessage([&](TMailSlotReader&, std::u16string Text) { Received.push_back(std::move(Text)); });
  // The mailslot exists from construction on, even for a suspended reader, so this write succeeds
  // and the message waits there until Start.
  ASSERT_TRUE(WriteRaw(Name, "early"));
  PumpFor(200);
  EXPECT_TRUE(Received.empty());
  Reader.Start();
  EXPECT_TRUE(PumpUntil([&] { return Received.size() == 1; }));
  EXPECT_EQ(Received, Texts{u"early"});
}

TEST(MailSlotReader, DestroyingAWaitingReaderEndsPromptlyAndFreesTheName) {
  const std::u16string Name = UniqueName();
  auto Reader = std::make_unique<TMailSlotReader>(Name, false);
  Reader->SetOnMessage([](TMailSlotReader&, std::u16string) {});
  ASSERT_TRUE(WriteRaw(Name, "warm-up"));
  PumpFor(200);  // the reading thread now waits in its next read
  // The destructor has to end a read that waits without a message. The limit below is wide: it is
  // there to catch a hang, not a slow machine.
  const auto Started = std::chrono::steady_clock::now();
  Reader.reset();
  const auto Elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Started);
  std::printf("destroying a waiting reader took %.1f ms\n", Elapsed.count());
  EXPECT_LT(Elapsed.count(), 5000.0);
  EXPECT_TRUE(CreateRawMailSlot(Name).Valid()) << "the reader's mailslot is still open";
}

TEST(MailSlotReader, DestroyingASuspendedReaderWorks) {
  const std::u16string Name = UniqueName();
  { TMailSlotReader Reader(Name, true); }
  // A name can be created again only after its mailslot is closed, so this shows that a reader
  // which never started gives it up too.
  EXPECT_TRUE(CreateRawMailSlot(Name).Valid());
}

}  // namespace
