/*
 * Checks the figures a receiver reports about itself. The tests feed events with hand-picked clock
 * values into a fresh TReceiverFigures, then read them back through Answer, which turns stored
 * moments into ages at the time it is given. Real clocks and sockets play no part, so each
 * expected age is a plain subtraction.
 */
#include <gtest/gtest.h>

#include "transport/ReceiverFigures.h"

namespace {

constexpr TIPv4Endpoint Caster = {0xC6120001, 50123};

std::uint64_t DroppedFor(const THallAnswer& Answer, TDatagramFault Fault) {
  return Answer.Dropped[static_cast<std::size_t>(Fault)];
}

TEST(ReceiverFigures, CountDeliveredAndDroppedAndKeepTheLastTextsSender) {
  TReceiverFigures Figures(1000);
  Figures.Listening(0xC6120002, 1200);
  Figures.Checked(TDatagramFault::None, {0xC6120009, 1}, 2000);
  Figures.Checked(TDatagramFault::NoStartByte, {0xC612000A, 2}, 2500);
  Figures.Checked(TDatagramFault::None, Caster, 3000);
  Figures.Checked(TDatagramFault::TooLong, {0xC612000A, 2}, 3500);
  Figures.Checked(TDatagramFault::NoStartByte, {0xC612000A, 2}, 3600);

  const THallAnswer Answer = Figures.Answer(true, 4000);
  // At 4000, the start at 1000 is 3000 old, the listener from 1200 is 2800 old and the text from
  // 3000 is 1000 old.
  EXPECT_EQ(Answer.UptimeMs, 3000u);
  EXPECT_EQ(Answer.Listening, (THallListening{0xC6120002, 2800, {}}));
  EXPECT_EQ(Answer.Delivered, 2u);
  EXPECT_EQ(DroppedFor(Answer, TDatagramFault::NoStartByte), 2u);
  EXPECT_EQ(DroppedFor(Answer, TDatagramFault::TooLong), 1u);
  EXPECT_EQ(DroppedFor(Answer, TDatagramFault::None), 0u);
  // The drops at 3500 and 3600 came later but leave the last text alone.
  EXPECT_EQ(Answer.LastText, (THallLastText{1000, Caster}));
  EXPECT_EQ(Answer.WriteFailure, std::nullopt);
}

TEST(ReceiverFigures, TellNeitherAListenerNorATextThatThereIsNot) {
  TReceiverFigures Figures(0);
  EXPECT_EQ(Figures.Answer(true, 10).Listening, std::nullopt);  // none started yet
  Figures.Listening(0, 5);
  EXPECT_EQ(Figures.Answer(true, 10).Listening, (THallListening{0, 5, {}}));  // any address
  EXPECT_EQ(Figures.Answer(false, 10).Listening, std::nullopt);               // it stopped since
  EXPECT_EQ(Figures.Answer(true, 10).LastText, std::nullopt);
}

TEST(ReceiverFigures, KeepTheLastWriteFailureAndWhetherWritingStillFails) {
  TReceiverFigures Figures(0);
  Figures.Written(true, 0, 100);
  EXPECT_EQ(Figures.Answer(true, 200).WriteFailure, std::nullopt);
  Figures.Written(false, 2, 300);
  EXPECT_EQ(Figures.Answer(true, 400).WriteFailure, (THallWriteFailure{2, 100, true}));
  Figures.Written(true, 0, 500);
  // The success at 500 clears only the flag; code 2 stays and its age grows to 600 - 300.
  EXPECT_EQ(Figures.Answer(true, 600).WriteFailure, (THallWriteFailure{2, 300, false}));
}

}  // namespace
