/*
 * Tests the binary question and answer: a magic of four bytes (ECHQ or ECHA), a version byte and a
 * number of four bytes, highest byte first, which in an answer are followed by tagged fields. The
 * build functions are compared with bytes put together here by hand, and the parsers get whole,
 * broken and later-version input. Both forms begin with an E instead of 0x02, so the check for
 * texts drops them at their first byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "transport/Datagram.h"
#include "transport/HallAnswer.h"
#include "transport/HallQuestion.h"

namespace {

TBytes Bytes(std::string_view Text) { return TBytes(Text.begin(), Text.end()); }

TBytes Joined(std::initializer_list<TBytes> Parts) {
  TBytes Out;
  for (const TBytes& Part : Parts) Out.insert(Out.end(), Part.begin(), Part.end());
  return Out;
}

// A field as it goes on the wire: tag, two bytes of length, value.
TBytes Field(std::uint8_t Tag, const TBytes& Value) {
  // The length goes out high byte first: 256 bytes of value give 1, 0. A value above 65535 bytes
  // would not fit and must not be passed.
  return Joined({{Tag, static_cast<std::uint8_t>(Value.size() >> 8), static_cast<std::uint8_t>(Value.size())}, Value});
}

// Fills the optional parts too, with values that show a lost byte: 0x1'0000'0001 would come back
// as 1 if a count were cut to 32 bits.
THallAnswer FullAnswer() {
  THallAnswer Answer;
  Answer.Nonce = 0xDEADBEEF;
  Answer.Program = "echopoint";
  Answer.ProgramVersion = "1.0.0";
  Answer.ComputerName = "SAAL-PC3";
  Answer.Language = "de";
  Answer.UptimeMs = 3'600'000;
  // 0xC6120003 is 198.18.0.3. The letter Ü is written in octal because an octal escape ends after
  // three digits, while a hex one would take in the b that follows.
  Answer.Listening = THallListening{0xC6120003, 3'590'000, "Ethernet \303\234bung"};
  Answer.Delivered = 1234;
  Answer.Dropped[static_cast<std::size_t>(TDatagramFault::TooLong)] = 2;
  Answer.Dropped[static_cast<std::size_t>(TDatagramFault::InvalidUtf8)] = 0x1'0000'0001;
  Answer.LastText = THallLastText{2500, {0xC6120001, 50123}};
  Answer.Mailslot = TMailslotState::Missing;
  Answer.WriteFailure = THallWriteFailure{2, 2500, true};
  Answer.Questions = 9;
  Answer.Answered = 7;
  return Answer;
}

TEST(HallQuestion, HasItsMagicVersionAndNumberAndEveryReceiverDropsIt) {
  const TBytes Question = BuildHallQuestion(0x01020304);
  // Version 1, then the number with its highest byte first: nine bytes in all.
  EXPECT_EQ(Question, Joined({Bytes("ECHQ"), {1, 1, 2, 3, 4}}));
  // Neither the start byte nor the header word of a text: the datagram check drops it.
  EXPECT_EQ(CheckDatagram(Question).Fault, TDatagramFault::NoStartByte);
  EXPECT_EQ(CheckDatagram(BuildHallAnswer(FullAnswer())).Fault, TDatagramFault::NoStartByte);
}

TEST(HallQuestion, IsReadOnlyFromAWellFormedQuestion) {
  struct Case {
    const char* Name;
    TBytes Data;
    std::optional<THallQuestion> Expected;
  };
  // A version above 1 is read, not refused: the parser reports it and passes over the bytes behind
  // the number, up to HallQuestionMaxSize. One byte more, one byte less than the nine, or version
  // 0 gives nothing.
  const Case Cases[] = {
      {"as built", BuildHallQuestion(77), THallQuestion{1, 77}},
      {"a later version with more bytes", Joined({Bytes("ECHQ"), {2, 0, 0, 0, 9}, TBytes(20, 0xAA)}),
       THallQuestion{2, 9}},
      {"the longest", Joined({BuildHallQuestion(5), TBytes(HallQuestionMaxSize - HallQuestionSize, 0)}),
       THallQuestion{1, 5}},
      {"too long", Joined({BuildHallQuestion(5), TBytes(HallQuestionMaxSize - HallQuestionSize + 1, 0)}), std::nullopt},
      {"cut short", Joined({Bytes("ECHQ"), {1, 0, 0, 0}}), std::nullopt},
      {"version 0", Joined({Bytes("ECHQ"), {0, 0, 0, 0, 1}}), std::nullopt},
      {"magic in lower case", Joined({Bytes("echq"), {1, 0, 0, 0, 1}}), std::nullopt},
      {"an answer", BuildHallAnswer(FullAnswer()), std::nullopt},
      {"a text", BuildDatagram(u"ECHQ\u0001abcd"), std::nullopt},
      {"empty", {}, std::nullopt},
  };
  for (const Case& C : Cases) EXPECT_EQ(ParseHallQuestion(C.Data), C.Expected) << C.Name;
  // This check asks for less than the parser: the magic with a version of 0 and no number passes
  // here, though ParseHallQuestion would refuse it.
  EXPECT_TRUE(LooksLikeHallQuestion(Joined({Bytes("ECHQ"), {0}})));
  EXPECT_FALSE(LooksLikeHallQuestion(Bytes("ECH")));
}

TEST(HallAnswer, ASmallAnswerHasTheDocumentedBytes) {
  THallAnswer Answer;
  Answer.Nonce = 0x0A0B0C0D;
  Answer.ComputerName = "PC2";
  Answer.UptimeMs = 0x0102;
  Answer.Delivered = 3;
  Answer.Mailslot = TMailslotState::Exists;
  // Fields stand in rising order of their tags. What is not set, such as the program's name or the
  // last text, is left out altogether, while the counts of tags 12 and 13 are written even when
  // they are zero. Numbers take eight bytes, so an uptime of 0x0102 ends in 1, 2.
  const TBytes Expected = Joined({Bytes("ECHA"),
                                  {1, 0x0A, 0x0B, 0x0C, 0x0D},
                                  Field(3, Bytes("PC2")),
                                  Field(5, {0, 0, 0, 0, 0, 0, 1, 2}),
                                  Field(7, {0, 0, 0, 0, 0, 0, 0, 3}),
                                  Field(10, {0}),
                                  Field(12, TBytes(8, 0)),
                                  Field(13, TBytes(8, 0))});
  EXPECT_EQ(BuildHallAnswer(Answer), Expected);
}

TEST(HallAnswer, EveryFieldSurvivesTheWayThrough) {
  // The default answer is tried as well: the fields left out must read back as unset, not as
  // something empty or zero that compares unequal.
  for (const THallAnswer& Answer : {FullAnswer(), THallAnswer{}}) {
    const TBytes Data = BuildHallAnswer(Answer);
    EXPECT_LE(Data.size(), HallAnswerMaxSize);
    EXPECT_EQ(ParseHallAnswer(Data), Answer);
  }
}

TEST(HallAnswer, ALongTextIsCutAtACharactersStart) {
  THallAnswer Answer;
  // The last letter takes two bytes, of which only the first would fit. Cut between them, the name
  // would end in a lone 0xC3, and the parser refuses a text that is not UTF-8. So the whole letter
  // goes and the name comes out one byte below the limit.
  Answer.ComputerName = std::string(HallTextMaxSize - 1, 'a') + "\303\244";  // one byte too many
  Answer.Listening = THallListening{1, 2, std::string(300, 'x')};
  const std::optional<THallAnswer> Read = ParseHallAnswer(BuildHallAnswer(Answer));
  ASSERT_TRUE(Read);
  EXPECT_EQ(Read->ComputerName, std::string(HallTextMaxSize - 1, 'a'));
  EXPECT_EQ(Read->Listening->Adapter, std::string(HallTextMaxSize, 'x'));
}

TEST(HallAnswer, ReadsWhatALaterVersionAddsAndRefusesWhatIsBroken) {
  const TBytes Head = Joined({Bytes("ECHA"), {1, 0, 0, 0, 42}});
  struct Case {
    const char* Name;
    TBytes Data;
    bool Read;
  };
  // What is unknown but well formed is passed over, and what breaks the form refuses the whole
  // answer. A field that announces nine bytes with two left, and a field given twice, are refused
  // even though the head was good. A drop entry is a reason and a count of eight bytes, nine in
  // all, so ten bytes are not whole entries.
  const Case Cases[] = {
      {"no fields", Head, true},
      {"a tag this version does not know", Joined({Head, Field(200, Bytes("later")), Field(3, Bytes("PC"))}), true},
      {"a drop reason this version does not know", Joined({Head, Field(8, {99, 0, 0, 0, 0, 0, 0, 0, 1})}), true},
      {"a later version's head", Joined({Bytes("ECHA"), {7, 0, 0, 0, 42}}), true},
      {"version 0", Joined({Bytes("ECHA"), {0, 0, 0, 0, 42}}), false},
      {"cut in the head", Joined({Bytes("ECHA"), {1, 0, 0}}), false},
      {"a field longer than the rest", Joined({Head, {3, 0, 9}, Bytes("PC")}), false},
      {"a field cut in its length", Joined({Head, {3, 0}}), false},
      {"a number of 7 bytes", Joined({Head, Field(7, TBytes(7, 0))}), false},
      {"a text not UTF-8", Joined({Head, Field(3, {'P', 0xC3})}), false},
      {"a text over 255 bytes", Joined({Head, Field(1, TBytes(256, 'a'))}), false},
      {"a field twice", Joined({Head, Field(3, Bytes("A")), Field(3, Bytes("B"))}), false},
      {"a last text of 13 bytes", Joined({Head, Field(9, TBytes(13, 0))}), false},
      {"listening without its time", Joined({Head, Field(6, TBytes(11, 0))}), false},
      {"drops not in whole entries", Joined({Head, Field(8, TBytes(10, 0))}), false},
      {"a question", BuildHallQuestion(42), false},
      {"over the size of one answer", Joined({Head, Field(200, TBytes(HallAnswerMaxSize, 0))}), false},
  };
  for (const Case& C : Cases) EXPECT_EQ(ParseHallAnswer(C.Data).has_value(), C.Read) << C.Name;
  // Tag 200 must be stepped over by its length, not end the reading: the name behind it still
  // arrives.
  EXPECT_EQ(ParseHallAnswer(Joined({Head, Field(200, Bytes("later")), Field(3, Bytes("PC"))}))->ComputerName, "PC");
}

}  // namespace
