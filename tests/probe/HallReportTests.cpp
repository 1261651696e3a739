/*
 * Checks the report on a hall of PCs, the text that remembers them, and the time functions both
 * rest on. Following makes one healthy answer and Hall gathers answers into facts; a test changes
 * one detail, calls HallReport and looks at its lines, exit code and remembered PCs. Times in an
 * answer are ages, counted back from the moment it was received, so the clock times expected below
 * follow from Now and the offsets. Now is fixed, which keeps the results the same on each run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "probe/ExitCode.h"
#include "probe/HallReport.h"
#include "probe/Language.h"
#include "probe/LocalTime.h"
#include "tests/probe/ReportText.h"

namespace {

// 10:05:30 local time, given as year, month, day, hour, minute, second and millisecond.
const std::int64_t Now = LocalMs({2026, 12, 17, 10, 5, 30, 0});
constexpr std::uint32_t Caster = 0xC6120001;  // 198.18.0.1

// A following PC that answered a second ago: listening on the LAN since 10:02:00, its last
// text 2 s before its answer, from the operated PC.
THallPC Following(int Host) {
  // Ages count from ReceivedAt, 10:05:29, not from Now: 209000 ms of listening began at 10:02:00,
  // and a text 2000 ms old came at 10:05:27, which the report calls 3 s ago as seen from Now.
  THallPC PC;
  PC.Address = "198.18.0." + std::to_string(Host);
  PC.ReceivedAt = Now - 1000;
  THallAnswer& A = PC.Answer;
  A.Program = "echopoint";
  A.ProgramVersion = "1.0.0";
  A.ComputerName = "SAAL-PC" + std::to_string(Host);
  A.Listening = THallListening{0xC6120000u + static_cast<std::uint32_t>(Host), 209'000, "eth0"};
  A.Delivered = 40;
  A.LastText = THallLastText{2000, {Caster, 50123}};
  A.Mailslot = TMailslotState::Exists;
  return PC;
}

THallFacts Hall(std::vector<THallPC> Answers) {
  THallFacts Facts;
  Facts.Now = Now;
  Facts.AskedOn = {"eth0 (198.18.0.1)"};
  // This address is what makes the report add "(this PC)" to the sender the answers name.
  Facts.OwnAddresses = {"198.18.0.1"};
  Facts.Answers = std::move(Answers);
  // An empty list that is present: this PC listened and heard no sender itself. Tests that need
  // one replace it.
  Facts.Heard = std::vector<THeardSender>{};
  return Facts;
}

class HallReportTest : public ::testing::Test {
protected:
  // Runs after a failed ASSERT too, so a test that switches to German cannot change the language
  // of those after it.
  void TearDown() override { SetProbeLanguage(TLanguage::English); }
};

TEST_F(HallReportTest, AHallThatFollowsShowsEachPCAndExitsWithZero) {
  // Given as 3, then 2, while the report lists 2 first: the rows are sorted, not shown in order of
  // arrival.
  const THallReport Report = HallReport(Hall({Following(3), Following(2)}));
  EXPECT_EQ(Report.ExitCode, ExitOk) << Text(Report);
  const std::vector<std::string> Expected = {
      "Asked on eth0 (198.18.0.1):",
      "",
      "SAAL-PC2  198.18.0.2  echopoint 1.0.0",
      "  listens on 198.18.0.2 (eth0) since 10:02:00",
      "  last text at 10:05:27 (3 s ago) from 198.18.0.1 (this PC)",
      "  40 delivered, 0 dropped",
      "  Cantivo listens",
      "SAAL-PC3  198.18.0.3  echopoint 1.0.0",
      "  listens on 198.18.0.3 (eth0) since 10:02:00",
      "  last text at 10:05:27 (3 s ago) from 198.18.0.1 (this PC)",
      "  40 delivered, 0 dropped",
      "  Cantivo listens",
      "",
      "Texts come from 198.18.0.1 (this PC), the last at 10:05:27 (3 s ago).",
      "",
      "2 PCs answered; no problem found.",
  };
  // Compares the whole report, blank lines included, so a line too many is noticed as well.
  EXPECT_EQ(Report.Lines, Expected);
  // LastAnswered is the time the answer was received, a second before Now, not the time of the
  // report.
  EXPECT_EQ(Report.Remembered, (std::vector<TRememberedPC>{{"SAAL-PC2", "198.18.0.2", Now - 1000},
                                                           {"SAAL-PC3", "198.18.0.3", Now - 1000}}));
}

TEST_F(HallReportTest, EachProblemOfAPCIsOneLineThatSaysWhatToDo) {
  struct Case {
    const char* Name;
    std::function<void(THallPC&)> Change;
    const char* Problem;
  };
  // A PC is judged against the others: at 60000 ms its last text came at 10:04:29, 58 s behind the
  // 10:05:27 of PC 2. One that heard nothing is at fault because it was listening since 10:02:00,
  // before that text. A write failure 3000 ms before the answer is shown as 10:05:26, and it is a
  // problem because its last field is true.
  const Case Cases[] = {
      {"listening where the texts do not come",
       [](THallPC& PC) {
         PC.Answer.Listening = THallListening{0x0A580004, 209'000, "virt0"};
         PC.Answer.LastText.reset();
       },
       "PROBLEM: it has heard nothing since its echopoint started listening at 10:02:00, while other PCs heard texts "
       "until 10:05:27. It listens on 10.88.0.4 (virt0): if that is not the hall's network, disable that adapter on "
       "that PC (echoprobe adapters there shows the order); otherwise a firewall or a switch keeps the texts (UDP port "
       "19151) away from it."},
      {"deaf for a while", [](THallPC& PC) { PC.Answer.LastText->AgoMs = 60'000; },
       "PROBLEM: its last text came at 10:04:29, while other PCs heard texts until 10:05:27. It listens on 198.18.0.4 "
       "(eth0)"},
      {"not listening", [](THallPC& PC) { PC.Answer.Listening.reset(); },
       "PROBLEM: echopoint runs there but does not listen, so that PC cannot follow: end echopoint there (tray icon: "
       "Exit) and start it again"},
      {"without Cantivo", [](THallPC& PC) { PC.Answer.Mailslot = TMailslotState::Missing; },
       "PROBLEM: Cantivo does not run there, or does not listen (its mailslot Cantivo\\Messages is missing), so the "
       "texts go nowhere: start Cantivo on that PC."},
      {"a write that fails",
       [](THallPC& PC) {
         PC.Answer.WriteFailure = THallWriteFailure{5, 3000, true};
       },
       "PROBLEM: the last text could not be handed to Cantivo (at 10:05:26, system error 5): start Cantivo there "
       "again."},
  };
  for (const Case& C : Cases) {
    THallPC PC4 = Following(4);
    C.Change(PC4);
    // PC 2 stays healthy and gives the time the changed PC is measured by; alone, a deaf PC would
    // have nothing to lag behind.
    const THallReport Report = HallReport(Hall({Following(2), PC4}));
    EXPECT_EQ(Report.ExitCode, ExitProblem) << C.Name << "\n" << Text(Report);
    EXPECT_TRUE(Has(Report, C.Problem)) << C.Name << "\n" << Text(Report);
    // One cause must give one problem: a PC that does not listen, for example, is not blamed for
    // anything else as well.
    EXPECT_EQ(Count(Report, "PROBLEM:"), 1u) << C.Name << "\n" << Text(Report);
    EXPECT_TRUE(Has(Report, "2 PCs answered; 1 problem found.")) << C.Name << "\n" << Text(Report);
  }
}

TEST_F(HallReportTest, WhatIsNoProblem) {
  struct Case {
    const char* Name;
    std::function<void(THallPC&)> Change;
    const char* Shown;
  };
  // The near misses of the problems above. A text 6000 ms old came at 10:05:23, and 4 s behind the
  // others is still accepted. A PC listening for 1000 ms began at 10:05:28, after the last text at
  // 10:05:27, so it could not have heard it. Address 0 means any address. A write failure whose
  // last field is false is over, and an unknown mailslot is told but not counted.
  const Case Cases[] = {
      {"a text a few seconds older than the others'", [](THallPC& PC) { PC.Answer.LastText->AgoMs = 6000; },
       "last text at 10:05:23 (7 s ago)"},
      {"started after the last text",
       [](THallPC& PC) {
         PC.Answer.Listening->ForMs = 1000;
         PC.Answer.LastText.reset();
       },
       "no text yet"},
      {"listening on any address",
       [](THallPC& PC) {
         PC.Answer.Listening = THallListening{0, 209'000, ""};
       },
       "listens on any address since 10:02:00"},
      {"drops", [](THallPC& PC) { PC.Answer.Dropped[static_cast<std::size_t>(TDatagramFault::NoStartByte)] = 3; },
       "40 delivered, 3 dropped (3 not from echocaster: wrong start byte)"},
      {"a write that failed once",
       [](THallPC& PC) {
         PC.Answer.WriteFailure = THallWriteFailure{5, 3000, false};
       },
       "Cantivo listens"},
      {"the mailslot not to be told", [](THallPC& PC) { PC.Answer.Mailslot = TMailslotState::Unknown; },
       "whether Cantivo listens cannot be told"},
  };
  for (const Case& C : Cases) {
    THallPC PC4 = Following(4);
    C.Change(PC4);
    const THallReport Report = HallReport(Hall({Following(2), PC4}));
    EXPECT_EQ(Report.ExitCode, ExitOk) << C.Name << "\n" << Text(Report);
    EXPECT_TRUE(Has(Report, C.Shown)) << C.Name << "\n" << Text(Report);
  }
}

TEST_F(HallReportTest, APCThatAnsweredBeforeIsNotAnsweringByItsNameWhateverItsAddress) {
  THallFacts Facts = Hall({Following(2)});
  Facts.Answers[0].Address = "198.18.0.20";  // PC 2's address changed
  Facts.Remembered = {{"saal-pc2", "198.18.0.2", Now - 3'600'000},
                      {"SAAL-PC3", "198.18.0.3", LocalMs({2026, 12, 16, 18, 0, 0, 0})}};
  const THallReport Report = HallReport(Facts);
  EXPECT_EQ(Report.ExitCode, ExitProblem);
  EXPECT_EQ(Count(Report, "SAAL-PC2"), 1u) << Text(Report);
  // The last answer was on the day before Now, so the date is shown with the time; for the same
  // day the time alone is given.
  EXPECT_TRUE(Has(Report,
                  "SAAL-PC3  not answering\n  PROBLEM: it did not answer; it last answered at 2026-12-16 "
                  "18:00:00 from 198.18.0.3. The PC may be off or asleep, echopoint may not run there, or a "
                  "firewall or a switch keeps the question (UDP port 19151) away, and then the texts too. On that PC: "
                  "echoprobe status."))
      << Text(Report);
  EXPECT_TRUE(Has(Report, "1 PC answered, 1 did not; 1 problem found.")) << Text(Report);
  // A PC that answered takes its new address, time and spelling; a silent one keeps its old entry,
  // so the next report can still name it.
  EXPECT_EQ(Report.Remembered,
            (std::vector<TRememberedPC>{{"SAAL-PC2", "198.18.0.20", Now - 1000},
                                        {"SAAL-PC3", "198.18.0.3", Facts.Remembered[1].LastAnswered}}));
}

TEST_F(HallReportTest, TheSendersComeFromTheAnswersAndFromWhatThisPCHeard) {
  THallPC PC2 = Following(2), PC3 = Following(3);
  PC3.Answer.LastText->From = {0xC6120002, 1};  // PC 2 sent the last text PC 3 heard
  PC3.Answer.LastText->AgoMs = 20'000;
  THallFacts Facts = Hall({PC2, PC3});
  // Heard holds a point in time, not an age: 500 ms before Now is 10:05:29.5, printed as 10:05:29
  // and 0 s ago.
  Facts.Heard = std::vector<THeardSender>{{"198.18.0.9", Now - 500}};
  const THallReport Report = HallReport(Facts);
  EXPECT_TRUE(Has(Report, "Texts come from 198.18.0.1 (this PC), the last at 10:05:27 (3 s ago).")) << Text(Report);
  EXPECT_TRUE(Has(Report, "Texts come from 198.18.0.2 (SAAL-PC2), the last at 10:05:09 (21 s ago).")) << Text(Report);
  EXPECT_TRUE(Has(Report, "Texts come from 198.18.0.9, the last at 10:05:29 (0 s ago).")) << Text(Report);
  // What this PC heard itself counts as the newest text: PC 3 is behind.
  EXPECT_TRUE(Has(Report, "its last text came at 10:05:09, while other PCs heard texts until 10:05:29"))
      << Text(Report);
}

// With no text heard anywhere there is no time to lag behind, so neither PC is blamed and the exit
// code stays ExitOk.
TEST_F(HallReportTest, AHallThatHeardNothingYetIsNoProblemButSaysSo) {
  THallPC PC2 = Following(2), PC3 = Following(3);
  PC2.Answer.LastText.reset();
  PC3.Answer.LastText.reset();
  const THallReport Report = HallReport(Hall({PC2, PC3}));
  EXPECT_EQ(Report.ExitCode, ExitOk) << Text(Report);
  EXPECT_TRUE(Has(Report, "No PC has heard a text yet: is Cantivo operated, and does echocaster run on that PC?"));
}

TEST_F(HallReportTest, NoAnswerAtAllIsAProblem) {
  const THallReport Report = HallReport(Hall({}));
  EXPECT_EQ(Report.ExitCode, ExitProblem);
  EXPECT_TRUE(Has(Report,
                  "No echopoint answered. Either none runs on these networks, or a firewall keeps the "
                  "answers from this PC"));
  // Nobody answering and nobody asked are different cases: without an adapter to ask on, the
  // report is this one line, with no guess about firewalls.
  THallFacts Nowhere = Hall({});
  Nowhere.AskedOn.clear();
  EXPECT_EQ(HallReport(Nowhere).Lines,
            std::vector<std::string>{"No adapter is up with an IPv4 address: nobody could be asked."});
}

// Both answers carry the same computer name, so they are merged and counted as one PC, although
// their addresses differ.
TEST_F(HallReportTest, APCThatAnswersOnTwoAdaptersIsOneRow) {
  THallPC Again = Following(2);
  Again.Address = "10.88.0.2";
  const THallReport Report = HallReport(Hall({Following(2), Again}));
  EXPECT_EQ(Count(Report, "SAAL-PC2 "), 1u) << Text(Report);
  EXPECT_TRUE(Has(Report, "1 PC answered; no problem found.")) << Text(Report);
}

TEST_F(HallReportTest, SpeaksGerman) {
  SetProbeLanguage(TLanguage::German);
  THallPC PC4 = Following(4);
  PC4.Answer.Mailslot = TMailslotState::Missing;
  THallFacts Facts = Hall({Following(2), PC4});
  // A minute before Now is 10:04:30 on the same day, hence no date. This silent PC and the
  // mailslot of PC 4 make the two problems in the last line.
  Facts.Remembered = {{"SAAL-PC3", "198.18.0.3", Now - 60'000}};
  const THallReport Report = HallReport(Facts);
  for (const char* Part :
       {"Gefragt auf eth0 (198.18.0.1):", "  horcht auf 198.18.0.2 (eth0) seit 10:02:00",
        "  letzter Text um 10:05:27 (vor 3 s) von 198.18.0.1 (dieser PC)", "  40 zugestellt, 0 verworfen",
        "SAAL-PC3  antwortet nicht", "PROBLEM: er hat nicht geantwortet; zuletzt antwortete er um 10:04:30",
        "PROBLEM: Cantivo l\303\244uft dort nicht oder wartet nicht",
        "2 PCs haben geantwortet, 1 nicht; 2 Probleme gefunden."})
    EXPECT_TRUE(Has(Report, Part)) << Part << "\n" << Text(Report);
}

TEST(HallMemory, KeepsEachPCByNameAndSkipsDamagedLines) {
  // The times are whole seconds because the text keeps no milliseconds; others would not come back
  // equal.
  const std::vector<TRememberedPC> PCs = {{"SAAL-PC2", "198.18.0.2", LocalMs({2026, 12, 17, 10, 5, 3, 0})},
                                          {"Kasse \303\234", "10.0.0.7", LocalMs({2025, 1, 31, 23, 59, 59, 0})}};
  const std::string Text = HallMemoryText(PCs);
  EXPECT_EQ(Text, "SAAL-PC2\t198.18.0.2\t2026-12-17 10:05:03\nKasse \303\234\t10.0.0.7\t2025-01-31 23:59:59\n");
  EXPECT_EQ(ParseHallMemory(Text), PCs);
  // Each damaged line is dropped by itself and the rest is still read. A line needs just three
  // fields, a name, a day that exists and a full time below 24:00:00; the last one lacks its
  // seconds. The first line shows that a carriage return at its end does no harm.
  EXPECT_EQ(ParseHallMemory("A\t1.2.3.4\t2026-12-17 10:05:03\r\n"
                            "\t1.2.3.4\t2026-12-17 10:05:03\n"   // no name
                            "B\t1.2.3.4\n"                       // no time
                            "C\t1.2.3.4\t2026-02-30 10:05:03\n"  // no such day
                            "D\t1.2.3.4\t2026-12-17 24:00:00\n"
                            "E\t1.2.3.4\t2026-12-17 10:05:03\textra\n"
                            "F\t1.2.3.4\t2026-12-17 10:05"),
            (std::vector<TRememberedPC>{{"A", "1.2.3.4", LocalMs({2026, 12, 17, 10, 5, 3, 0})}}));
}

TEST(LocalTime, CountsDaysAcrossMonthsYearsAndLeapDays) {
  // Chosen for the edges: a leap day, the end of a year, 2100, which is divisible by 4 but no leap
  // year, and a time before 1970, where the count is negative and rounding toward zero would give
  // the wrong day.
  const TCivilTime Times[] = {{1970, 1, 1, 0, 0, 0, 0},
                              {2024, 2, 29, 23, 59, 59, 999},
                              {2026, 12, 31, 12, 0, 0, 0},
                              {2100, 3, 1, 1, 2, 3, 4},
                              {1969, 12, 31, 23, 59, 59, 0}};
  for (const TCivilTime& Time : Times) {
    const TCivilTime Back = CivilTime(LocalMs(Time));
    EXPECT_EQ(std::tie(Back.Year, Back.Month, Back.Day, Back.Hour, Back.Minute, Back.Second, Back.Millisecond),
              std::tie(Time.Year, Time.Month, Time.Day, Time.Hour, Time.Minute, Time.Second, Time.Millisecond));
  }
  // Going there and back would not notice an error that both functions share, so these lines fix
  // the scale: one day after the start of 1970 is 86400000 ms, with no time zone added, and 28
  // February to 1 March 2024 is two days.
  EXPECT_EQ(LocalMs({1970, 1, 2, 0, 0, 0, 0}), 86'400'000);
  EXPECT_EQ(LocalMs({2024, 3, 1, 0, 0, 0, 0}) - LocalMs({2024, 2, 28, 0, 0, 0, 0}), 2 * 86'400'000);
}

TEST(LocalTime, SaysHowLongInWholeUnits) {
  // Parts of a unit are cut off, not rounded, and the next unit starts at two of it: 119999 ms is
  // still 119 s, and 120000 ms is 2 min. Hours start at two hours, days at 48 hours. A negative
  // span, as from clocks that differ, gives 0 s.
  const std::pair<std::int64_t, const char*> Cases[] = {
      {-5, "0 s"},        {999, "0 s"},           {119'999, "119 s"}, {120'000, "2 min"}, {7'199'999, "119 min"},
      {7'200'000, "2 h"}, {172'800'000, "2 days"}};
  for (const auto& [Ms, Expected] : Cases) EXPECT_EQ(DurationText(Ms), Expected) << Ms;
}

}  // namespace
