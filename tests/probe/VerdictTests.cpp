#include <gtest/gtest.h>

#include "probe/Language.h"
#include "probe/Verdict.h"
#include "transport/Datagram.h"

namespace {

TBytes Raw(std::string_view Bytes) { return TBytes(Bytes.begin(), Bytes.end()); }

TBytes Carrying(std::size_t TextBytes) { return BuildDatagram(std::u16string(TextBytes, u'z')); }

TEST(Verdict, EchopointsCheckGivesTheReasonForEachDropInPlainWords) {
  struct Case {
    const char* Name;
    TBytes Data;
    const char* Reason;
    const char* German;
  };
  const Case Cases[] = {
      {"empty", {}, "not from echocaster: empty datagram", "nicht von echocaster: leeres Datagramm"},
      {"wrong first byte", Raw("\003CVXML\002x"), "not from echocaster: wrong start byte",
       "nicht von echocaster: falsches Startbyte"},
      {"lower-case header", Raw("\002cvxml\002x"), "not from echocaster: wrong header word",
       "nicht von echocaster: falsches Kopfwort"},
      {"header alone", Raw("\002CVXML\002"), "no text: nothing after the header", "kein Text: nichts nach dem Kopf"},
      {"broken UTF-8", Raw("\002CVXML\002\xC3"), "garbled text: not valid UTF-8",
       "verst\303\274mmelter Text: kein g\303\274ltiges UTF-8"},
      {"one byte over the receive buffer", Carrying(8186), "too long: over echopoint's limit of 8192 bytes",
       "zu lang: \303\274ber echopoints Grenze von 8192 Bytes"},
      {"largest datagram sent", Carrying(CVMaxSendSize - CVHeaderSize),
       "too long: over echopoint's limit of 8192 bytes", "zu lang: \303\274ber echopoints Grenze von 8192 Bytes"},
  };
  for (const Case& C : Cases) {
    const TVerdict Verdict = JudgeDatagram(C.Data);
    EXPECT_FALSE(Verdict.Delivered()) << C.Name;
    EXPECT_EQ(Verdict.Reason(), C.Reason) << C.Name;
    SetProbeLanguage(TLanguage::German);
    EXPECT_EQ(Verdict.Reason(), C.German) << C.Name;
    SetProbeLanguage(TLanguage::English);
  }
}

TEST(Verdict, WellFormedDatagramsUpToTheReceiveBufferAreDelivered) {
  const TVerdict Small = JudgeDatagram(Raw("\002CVXML\002Gr\303\274\303\237e"));
  EXPECT_TRUE(Small.Delivered());
  EXPECT_EQ(Small.Text, u"Gr\u00fc\u00dfe");

  const TVerdict Largest = JudgeDatagram(Carrying(CVReceiveBufferSize - CVHeaderSize));
  EXPECT_TRUE(Largest.Delivered());
  EXPECT_EQ(Largest.Text.size(), CVReceiveBufferSize - CVHeaderSize);
}

TEST(Language, ValuesTakeTheirPlacesInEitherLanguage) {
  const TText Text = {"%2 before %1, 100%", "%1 nach %2, %3"};
  EXPECT_EQ(Say(Text, {"a", "b"}), "b before a, 100%");
  SetProbeLanguage(TLanguage::German);
  EXPECT_EQ(Say(Text, {"a", "b"}), "a nach b, %3");
  EXPECT_EQ(SayCount(1, {"", "%1 Problem"}, {"", "%1 Probleme"}), "1 Problem");
  SetProbeLanguage(TLanguage::English);
  EXPECT_EQ(SayCount(2, {"%1 problem", ""}, {"%1 problems", ""}), "2 problems");
}

}  // namespace
