/*
 * Tests TMailSlotWriter against mailslots that the tests create and read themselves. The fixture
 * builds the writer before a mailslot of that name exists, so the writer has to open it when it
 * writes. A missing mailslot costs the text but raises no error, and a handle that has gone stale
 * is replaced.
 */
#include <gtest/gtest.h>

#include "tests/helpers/MailSlotTestSupport.h"
#include "tests/helpers/Wine.h"
#include "transport/win/MailSlotWriter.h"

namespace {

struct TPending {
  DWORD Count = 0;
  DWORD NextSize = 0;
};

// Asks for the count without taking a message out, so a test can read on afterwards.
TPending PendingOf(const TUniqueHandle& MailSlot) {
  TPending Pending;
  EXPECT_TRUE(GetMailslotInfo(MailSlot.Get(), nullptr, &Pending.NextSize, &Pending.Count, nullptr));
  return Pending;
}

std::string ReadMessage(const TUniqueHandle& MailSlot) {
  // A mailslot read into a buffer smaller than the message fails, hence room for the largest one.
  // Reads that fail return a text no test writes, so the comparison in the test fails.
  std::string Buffer(MaxMailSlotMessageSize, '\0');
  DWORD Count = 0;
  if (!ReadFile(MailSlot.Get(), Buffer.data(), MaxMailSlotMessageSize, &Count, nullptr)) return "<read failed>";
  Buffer.resize(Count);
  return Buffer;
}

class MailSlotWriterTest : public ::testing::Test {
protected:
  const std::u16string Name = UniqueName();
  TMailSlotWriter Writer{Name};
};

TEST_F(MailSlotWriterTest, WritesEachStringAsOneMessage) {
  const TUniqueHandle MailSlot = CreateRawMailSlot(Name);
  const std::string Bytes("a\0\xE4z", 4);
  EXPECT_EQ(Writer.Write("hello", 5), 5);
  Writer.WriteString(Bytes);
  EXPECT_EQ(ReadMessage(MailSlot), "hello");
  EXPECT_EQ(ReadMessage(MailSlot), Bytes);
}

TEST_F(MailSlotWriterTest, EmptyStringIsAWriteOfZeroBytes) {
  const TUniqueHandle MailSlot = CreateRawMailSlot(Name);
  Writer.WriteString("");
  Writer.WriteString("next");
  char Byte;
  // Starts at 1, so the 0 expected below must come from ReadFile.
  DWORD Count = 1;
  const BOOL Read = ReadFile(MailSlot.Get(), &Byte, 1, &Count, nullptr);
  if (IsRunningOnWine()) {
    // Wine reports the zero-byte message as a failed read; no message would time out (121)
    EXPECT_FALSE(Read);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
  } else {
    EXPECT_TRUE(Read);
    EXPECT_EQ(Count, 0u);
  }
  EXPECT_EQ(ReadMessage(MailSlot), "next");
}

TEST_F(MailSlotWriterTest, NegativeCountWritesNothing) {
  const TUniqueHandle MailSlot = CreateRawMailSlot(Name);
  EXPECT_EQ(Writer.Write("x", -1), 0);
  EXPECT_EQ(PendingOf(MailSlot).Count, 0u);
}

TEST_F(MailSlotWriterTest, MissingMailSlotIsSilentAndTheNextWriteOpensAgain) {
  EXPECT_EQ(Writer.Write("lost", 4), 0);
  Writer.WriteString("lost too");
  const TUniqueHandle MailSlot = CreateRawMailSlot(Name);
  ASSERT_TRUE(MailSlot.Valid());
  Writer.WriteString("arrives");
  EXPECT_EQ(ReadMessage(MailSlot), "arrives");
  // The two texts written while there was no mailslot are gone. The writer does not keep them for
  // later.
  EXPECT_EQ(PendingOf(MailSlot).Count, 0u);
}

TEST_F(MailSlotWriterTest, HandleOfAMailSlotThatWasRecreatedIsReplaced) {
  if (IsRunningOnWine())
    GTEST_SKIP() << "Wine keeps a mailslot alive while a writer's handle is open: writes into it succeed "
                    "after the owner closed it, and the name cannot be created again";
  TUniqueHandle MailSlot = CreateRawMailSlot(Name);
  Writer.WriteString("first");
  EXPECT_EQ(ReadMessage(MailSlot), "first");
  // The old mailslot must be closed before the name can be created again. The writer still holds a
  // handle to the old one, so its next write has to notice the failure, open the new mailslot and
  // send the same text there.
  MailSlot.Reset();
  MailSlot = CreateRawMailSlot(Name);
  ASSERT_TRUE(MailSlot.Valid());
  Writer.WriteString("second");
  EXPECT_EQ(ReadMessage(MailSlot), "second");
}

}  // namespace
