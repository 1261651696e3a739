#include <gtest/gtest.h>

#include "probe/Verdict.h"
#include "transport/Datagram.h"

namespace {

TBytes Raw(std::string_view Bytes) { return TBytes(Bytes.begin(), Bytes.end()); }

TBytes Carrying(std::size_t TextBytes) { return BuildDatagram(std::u16string(TextBytes, u'z')); }

TEST(Verdict, EchopointsCheckGivesTheReasonForEachDrop) {
  struct Case {
    const char* Name;
    TBytes Data;
    const char* Reason;
  };
  const Case Cases[] = {
      {"empty", {}, "empty datagram"},
      {"wrong first byte", Raw("\003CVXML\002x"), "first byte is not 0x02"},
      {"lower-case header", Raw("\002cvxml\002x"), "header word is not CVXML"},
      {"header alone", Raw("\002CVXML\002"), "no text after the header"},
      {"broken UTF-8", Raw("\002CVXML\002\xC3"), "text is not valid UTF-8"},
      {"one byte over the receive buffer", Carrying(8186), "larger than 8192 bytes"},
      {"largest datagram sent", Carrying(CVMaxSendSize - CVHeaderSize), "larger than 8192 bytes"},
  };
  for (const Case& C : Cases) {
    const TVerdict Verdict = JudgeDatagram(C.Data);
    EXPECT_FALSE(Verdict.Delivered) << C.Name;
    EXPECT_EQ(Verdict.Reason, C.Reason) << C.Name;
  }
}

TEST(Verdict, WellFormedDatagramsUpToTheReceiveBufferAreDelivered) {
  const TVerdict Small = JudgeDatagram(Raw("\002CVXML\002Gr\303\274\303\237e"));
  EXPECT_TRUE(Small.Delivered);
  EXPECT_EQ(Small.Reason, "delivered");
  EXPECT_EQ(Small.Text, u"Gr\u00fc\u00dfe");

  const TVerdict Largest = JudgeDatagram(Carrying(CVReceiveBufferSize - CVHeaderSize));
  EXPECT_TRUE(Largest.Delivered);
  EXPECT_EQ(Largest.Text.size(), CVReceiveBufferSize - CVHeaderSize);
}

}  // namespace
