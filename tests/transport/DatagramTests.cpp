/*
 * Tests the wire form of a text in both directions: seven header bytes (0x02, the word CVXML,
 * 0x02), then the text in UTF-8. BuildDatagram writes it, DecodeDatagram gives the text or
 * nothing, and CheckDatagram also names the fault. Header and WithPayload put bytes together
 * without BuildDatagram, so a mistake made alike in building and decoding still shows.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "transport/Datagram.h"

namespace {

// Takes ints so that character literals and values above 127, such as 0xCC, can stand in one list
// without a narrowing error.
TBytes Bytes(std::initializer_list<int> Values) {
  TBytes Out;
  for (int V : Values) Out.push_back(static_cast<std::uint8_t>(V));
  return Out;
}

TBytes Header() { return Bytes({0x02, 'C', 'V', 'X', 'M', 'L', 0x02}); }

TBytes WithPayload(TBytes Head, std::string_view Payload) {
  Head.insert(Head.end(), Payload.begin(), Payload.end());
  return Head;
}

// Building takes an empty text, but the result does not come back: CheckDatagram drops a header
// alone as EmptyText.
TEST(Datagram, EmptyTextGivesTheHeaderAlone) { EXPECT_EQ(BuildDatagram(u""), Header()); }

TEST(Datagram, OneLetterGivesEightBytes) { EXPECT_EQ(BuildDatagram(u"x"), WithPayload(Header(), "x")); }

TEST(Datagram, TextIsEncodedAsUtf8WithoutMark) {
  EXPECT_EQ(BuildDatagram(u"\u00e4"), WithPayload(Header(), "\xC3\xA4"));
}

TEST(Datagram, TextsRoundTrip) {
  // The emoji is a surrogate pair in UTF-16 and must become one sequence of four bytes, not two
  // encoded surrogates. The texts with U+0002 hold the delimiter itself. The last one makes a
  // datagram of 8185 + 7 = 8192 bytes.
  const std::u16string Texts[] = {
      u"x",
      u"Gr\u00fc\u00dfe aus K\u00f6ln",
      u"\u041f\u0440\u0438\u0432\u0435\u0442 \u65e5\u672c\u8a9e \u05e9\u05dc\u05d5\u05dd",
      u"emoji \U0001F600 and more",
      u"a\u0002b\u0002\u0002c",
      u"\u0002",
      u"<CVAction Name=\"Presenter.SetPage\" Page=\"12\"/>",
      std::u16string(8185, u'z'),
  };
  for (const auto& Text : Texts) {
    const auto Decoded = DecodeDatagram(BuildDatagram(Text));
    ASSERT_TRUE(Decoded.has_value()) << "length " << Text.size();
    EXPECT_EQ(*Decoded, Text);
  }
}

TEST(Datagram, MalformedDatagramsAreDroppedWithTheirFault) {
  using enum TDatagramFault;
  struct Case {
    const char* Name;
    TBytes Data;
    TDatagramFault Fault;
  };
  // The length is judged first: the last case also lacks the start byte, yet counts as TooLong.
  // The header word is what stands between the first two 0x02, so a datagram that begins with two
  // of them has an empty, wrong word. Without a second 0x02, the six bytes alone count as
  // EmptyText, but one more letter makes the word wrong.
  const Case Cases[] = {
      {"empty array", {}, Empty},
      {"first byte not 0x02", WithPayload(Bytes({0x03, 'C', 'V', 'X', 'M', 'L', 0x02}), "x"), NoStartByte},
      {"header in lower case", WithPayload(Bytes({0x02, 'c', 'v', 'x', 'm', 'l', 0x02}), "x"), WrongHeaderWord},
      {"header lacks its last letter", WithPayload(Bytes({0x02, 'C', 'V', 'X', 'M', 0x02}), "x"), WrongHeaderWord},
      {"header with an extra letter", WithPayload(Bytes({0x02, 'C', 'V', 'X', 'M', 'L', 'L', 0x02}), "x"),
       WrongHeaderWord},
      {"begins 0x02 0x02", WithPayload(Bytes({0x02, 0x02, 'C', 'V', 'X', 'M', 'L', 0x02}), "x"), WrongHeaderWord},
      {"six bytes, no second 0x02", Bytes({0x02, 'C', 'V', 'X', 'M', 'L'}), EmptyText},
      {"header without second 0x02, then text", WithPayload(Bytes({0x02, 'C', 'V', 'X', 'M', 'L'}), "x"),
       WrongHeaderWord},
      {"empty payload", Header(), EmptyText},
      {"header byte above 127", WithPayload(Bytes({0x02, 'C', 'V', 'X', 'M', 0xCC, 0x02}), "x"), WrongHeaderWord},
      {"invalid UTF-8: lone continuation", WithPayload(Header(), "a\x80"), InvalidUtf8},
      {"invalid UTF-8: truncated sequence", WithPayload(Header(), "\xC3"), InvalidUtf8},
      {"invalid UTF-8: overlong", WithPayload(Header(), "\xC0\xAF"), InvalidUtf8},
      {"invalid UTF-8: encoded surrogate", WithPayload(Header(), "\xED\xA0\x80"), InvalidUtf8},
      {"invalid UTF-8: above U+10FFFF", WithPayload(Header(), "\xF4\x90\x80\x80"), InvalidUtf8},
      {"longer than the receive buffer", BuildDatagram(std::u16string(CVReceiveBufferSize - CVHeaderSize + 1, u'z')),
       TooLong},
      {"too long and malformed", TBytes(CVReceiveBufferSize + 1, 0x03), TooLong},
  };
  for (const auto& C : Cases) {
    EXPECT_FALSE(DecodeDatagram(C.Data).has_value()) << C.Name;
    const TDatagramCheck Check = CheckDatagram(C.Data);
    EXPECT_EQ(Check.Fault, C.Fault) << C.Name << ": " << DatagramFaultText(Check.Fault);
    // A fault leaves no text behind, even where part of the payload was valid, like the "a" before
    // the lone continuation byte.
    EXPECT_TRUE(Check.Text.empty()) << C.Name;
  }
}

TEST(Datagram, AWellFormedDatagramPassesTheCheckWithItsText) {
  const TDatagramCheck Check = CheckDatagram(WithPayload(Header(), "x"));
  EXPECT_EQ(Check.Fault, TDatagramFault::None);
  EXPECT_EQ(Check.Text, u"x");
}

TEST(Datagram, OnlyTheFirstTwoDelimitersCount) {
  // A hex escape runs on over each hex digit that follows. The x ends \x02 here, but a letter from
  // a to f in its place would become part of the number.
  const auto Text = DecodeDatagram(WithPayload(Header(), "\x02\x02x\x02"));
  ASSERT_TRUE(Text.has_value());
  EXPECT_EQ(*Text, u"\u0002\u0002x\u0002");
}

TEST(Datagram, EveryFaultHasItsOwnTextInEachLanguage) {
  using enum TDatagramFault;
  for (const TLanguage Language : {TLanguage::English, TLanguage::German}) {
    // A new list for each language: two faults must differ within one language, while the
    // languages are not compared with each other.
    std::vector<std::string_view> Texts;
    // This list is kept by hand, so a new fault is tested only once it is added here.
    for (const TDatagramFault Fault : {None, TooLong, Empty, NoStartByte, WrongHeaderWord, EmptyText, InvalidUtf8}) {
      const std::string_view Text = DatagramFaultText(Fault, Language);
      EXPECT_NE(Text, "unknown fault");
      EXPECT_EQ(std::find(Texts.begin(), Texts.end(), Text), Texts.end()) << Text;
      Texts.push_back(Text);
    }
  }
}

}  // namespace
