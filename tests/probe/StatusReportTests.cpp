#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "probe/ExitCode.h"
#include "probe/Language.h"
#include "probe/LocalTime.h"
#include "tests/probe/ReportText.h"
#include "probe/StatusReport.h"

namespace {

const std::int64_t Now = LocalMs({2026, 12, 17, 10, 5, 30, 0});

// An echopoint's answer received a second ago: listening on the LAN since 10:02:00, its last text
// at 10:05:27 from the operated PC.
THallPC Heard(int Host) {
  THallPC PC;
  PC.Address = "198.18.0." + std::to_string(Host);
  PC.ReceivedAt = Now - 1000;
  PC.Answer.ComputerName = "SAAL-PC" + std::to_string(Host);
  PC.Answer.Listening = THallListening{0xC6120000u + static_cast<std::uint32_t>(Host), 209'000, "eth0"};
  PC.Answer.LastText = THallLastText{2000, {0xC6120001, 50123}};
  return PC;
}

// A following PC where everything is as it should be.
TStatusFacts FollowingPC() {
  TStatusFacts Facts;
  Facts.Now = Now;
  Facts.Hearing = {true, Heard(2), {Heard(3)}};
  Facts.Folder = "C:\\Program Files\\echocaster";
  Facts.Version = "1.0.0";
  Facts.EchopointInstalled = "1.0.0";
  Facts.Echopoints = {32};
  Facts.RemoteSender = {TFound::No, {}};
  Facts.Messages = {TFound::Yes, {}};
  Facts.PortHolders = std::vector<TPortHolder>{{"198.18.0.2", {32, u"echopoint.exe"}}};
  TFirewallRule Rule;
  Rule.LocalPorts = "19151";
  Rule.Program = "C:\\Program Files\\echocaster\\echopoint.exe";
  Facts.FirewallRule = {TFound::Yes, {}, {Rule}, true};
  Rule.LocalPorts = "*";
  Rule.Program = "C:\\Program Files\\echocaster\\echoprobe.exe";
  Facts.ProbeRule = {TFound::Yes, {}, {Rule}, true};
  return Facts;
}

TStatusFacts OperatedPC() {
  TStatusFacts Facts = FollowingPC();
  Facts.EchopointInstalled.reset();
  Facts.EchocasterInstalled = "1.0.0";
  Facts.Echopoints = {};
  Facts.Echocasters = {40};
  Facts.RemoteSender = {TFound::Yes, {}};
  Facts.Messages = {TFound::No, {}};
  Facts.PortHolders = std::vector<TPortHolder>{};
  Facts.FirewallRule = {TFound::Unknown, {}};  // not asked on an operated PC
  Facts.Hearing = {};
  return Facts;
}

TEST(StatusReport, AFineFollowingPCHearsNoAlarmAboutWhatOnlyTheOperatedPCNeeds) {
  const TStatusReport Report = StatusReport(FollowingPC());
  EXPECT_EQ(Report.ExitCode, ExitOk) << Text(Report);
  EXPECT_EQ(Report.Lines.at(0), "echoprobe 1.0.0 in C:\\Program Files\\echocaster");
  EXPECT_EQ(Report.Lines.at(1), "Installed here: echopoint 1.0.0.");
  EXPECT_EQ(Report.Lines.at(2), "This PC follows.");
  EXPECT_EQ(Report.Lines.back(), "No problem found.");
  for (const char* Absent : {"PROBLEM", "RemoteSender", "echocaster running", "echocaster not running", "missing"})
    EXPECT_FALSE(Has(Report, Absent)) << Absent << "\n" << Text(Report);
  for (const char* Present : {"  echopoint             running (pid 32)\n",
                              "  Cantivo\\Messages      exists: Cantivo listens for echopoint's texts\n",
                              "  UDP port 19151        held by echopoint.exe (pid 32) on 198.18.0.2\n",
                              "  network               none named: echopoint takes the first address of a",
                              "  listening             on 198.18.0.2 (eth0) since 10:02:00\n",
                              "  last text             at 10:05:27 (3 s ago) from 198.18.0.1\n",
                              "  firewall rule         \"echopoint\" lets echopoint hear UDP port 19151\n",
                              "  firewall rule         \"echoprobe\" lets echoprobe hall hear the answers\n"})
    EXPECT_TRUE(Has(Report, Present)) << Present << "\n" << Text(Report);
}

TEST(StatusReport, EachProblemOfARoleIsNamedAndFailsTheCheck) {
  struct Case {
    const char* Name;
    std::function<TStatusFacts()> Facts;
    const char* Problem;
  };
  const Case Cases[] = {
      {"firewall rule missing",
       [] {
         TStatusFacts F = FollowingPC();
         F.FirewallRule = {TFound::No, {}};
         return F;
       },
       "  firewall rule         PROBLEM: no rule \"echopoint\""},
      {"firewall rule switched off",
       [] {
         TStatusFacts F = FollowingPC();
         F.FirewallRule.Rules[0].Enabled = false;
         return F;
       },
       "  firewall rule         PROBLEM: \"echopoint\" is there, but it is switched off, so Windows Firewall may "
       "keep the datagrams from echopoint: run the setup again"},
      {"firewall rule for an older folder",
       [] {
         TStatusFacts F = FollowingPC();
         F.FirewallRule.Rules[0].Program = "C:\\Old\\echopoint.exe";
         return F;
       },
       "PROBLEM: \"echopoint\" is there, but it is for C:\\Old\\echopoint.exe"},
      {"two copies of echopoint",
       [] {
         TStatusFacts F = FollowingPC();
         F.Echopoints = {32, 48};
         return F;
       },
       "  echopoint             PROBLEM: 2 copies run (pid 32, 48)"},
      {"echopoint not running",
       [] {
         TStatusFacts F = FollowingPC();
         F.Echopoints = {};
         F.PortHolders = std::vector<TPortHolder>{};
         F.Hearing = {};
         return F;
       },
       "  echopoint             PROBLEM: not running"},
      {"echopoint without the port",
       [] {
         TStatusFacts F = FollowingPC();
         F.PortHolders = std::vector<TPortHolder>{};
         return F;
       },
       "PROBLEM: free: echopoint runs but does not listen"},
      {"port held by another program",
       [] {
         TStatusFacts F = FollowingPC();
         F.PortHolders = std::vector<TPortHolder>{{"0.0.0.0", {77, u"other.exe"}}};
         return F;
       },
       "PROBLEM: held by other.exe (pid 77) on 0.0.0.0: echopoint cannot bind"},
      {"Cantivo not listening",
       [] {
         TStatusFacts F = FollowingPC();
         F.Messages = {TFound::No, {}};
         return F;
       },
       "  Cantivo\\Messages      PROBLEM: missing: Cantivo does not run or does not listen"},
      {"echocaster not running on the operated PC",
       [] {
         TStatusFacts F = OperatedPC();
         F.Echocasters = {};
         F.RemoteSender = {TFound::No, {}};
         return F;
       },
       "  echocaster            PROBLEM: not running"},
      {"two copies of echocaster",
       [] {
         TStatusFacts F = OperatedPC();
         F.Echocasters = {40, 41};
         return F;
       },
       "  echocaster            PROBLEM: 2 copies run (pid 40, 41)"},
      {"mailslot owned by another program",
       [] {
         TStatusFacts F = OperatedPC();
         F.Echocasters = {};
         return F;
       },
       "  Cantivo\\RemoteSender  PROBLEM: exists, but echocaster does not run"},
      {"nothing heard, and no other PC to tell",
       [] {
         TStatusFacts F = FollowingPC();
         F.Hearing.Answer->Answer.LastText.reset();
         F.Hearing.Others.clear();
         return F;
       },
       "  last text             PROBLEM: none since echopoint started listening at 10:02:00: turn a page on the "
       "operated PC and look again; echoprobe hall on this PC shows whether the other PCs hear"},
      {"nothing heard while the others hear",
       [] {
         TStatusFacts F = FollowingPC();
         F.Hearing.Answer->Answer.LastText.reset();
         return F;
       },
       "  last text             PROBLEM: none since echopoint started listening at 10:02:00, while other PCs heard "
       "texts until 10:05:27: the texts do not reach this PC: a firewall or a switch keeps UDP port 19151 away, or "
       "echopoint listens on an adapter the texts do not reach (echoprobe adapters); echoprobe hall shows the whole "
       "hall"},
      {"no text for a while, while the others hear",
       [] {
         TStatusFacts F = FollowingPC();
         F.Hearing.Answer->Answer.LastText->AgoMs = 120'000;
         return F;
       },
       "  last text             PROBLEM: at 10:03:29 (2 min ago) from 198.18.0.1, while other PCs heard texts until "
       "10:05:27: the texts do not reach this PC"},
      {"both roles given, echocaster missing",
       [] {
         TStatusFacts F = FollowingPC();
         F.GivenRole = TRole::Both;
         return F;
       },
       "  Cantivo\\RemoteSender  PROBLEM: missing: echocaster does not run"},
  };
  for (const Case& C : Cases) {
    const TStatusReport Report = StatusReport(C.Facts());
    EXPECT_EQ(Report.ExitCode, ExitProblem) << C.Name << "\n" << Text(Report);
    EXPECT_TRUE(Has(Report, C.Problem)) << C.Name << "\n" << Text(Report);
    EXPECT_TRUE(Report.Lines.back() == "1 problem found." || Report.Lines.back() == "2 problems found.")
        << C.Name << "\n"
        << Text(Report);
  }
}

TEST(StatusReport, SaysWhichNetworkTheSetupNamedForEchopoint) {
  struct Case {
    const char* Value;
    bool Valid;
    const char* Finding;
    int ExitCode;
  } Cases[] = {
      {"192.168.10.0/24", true, "  network               192.168.10.0/24, named by the setup (/LISTEN=)\n", ExitOk},
      {"Ethernet 2", true, "  network               Ethernet 2, named by the setup (/LISTEN=)\n", ExitOk},
      {"192.168.10.0/33", false,
       "  network               PROBLEM: the setup's 192.168.10.0/33 is neither a network nor an", ExitProblem},
  };
  for (const Case& C : Cases) {
    TStatusFacts Facts = FollowingPC();
    Facts.ListenSetting = C.Value;
    Facts.ListenSettingValid = C.Valid;
    const TStatusReport Report = StatusReport(Facts);
    EXPECT_TRUE(Has(Report, C.Finding)) << C.Value << "\n" << Text(Report);
    EXPECT_EQ(Report.ExitCode, C.ExitCode) << C.Value;
  }
  EXPECT_FALSE(Has(StatusReport(OperatedPC()), "network ")) << "asked on a PC that does not follow";
}

TEST(StatusReport, AFineOperatedPCIsNotAskedAboutEchopointsNeeds) {
  const TStatusReport Report = StatusReport(OperatedPC());
  EXPECT_EQ(Report.ExitCode, ExitOk) << Text(Report);
  EXPECT_EQ(Report.Lines.at(2), "Cantivo is operated on this PC.");
  for (const char* Absent : {"PROBLEM", "Messages", "\"echopoint\"", "UDP port", "echopoint "})
    EXPECT_FALSE(Has(Report, Absent)) << Absent << "\n" << Text(Report);
  EXPECT_TRUE(Has(Report, "  Cantivo\\RemoteSender  exists: echocaster reads what Cantivo writes\n")) << Text(Report);
  // where echoprobe hall is run most
  EXPECT_TRUE(Has(Report, "  firewall rule         \"echoprobe\" lets echoprobe hall hear the answers\n")) << Text(Report);
}

TEST(StatusReport, WithoutARoleOnlyCertainFaultsAreProblems) {
  TStatusFacts Facts = FollowingPC();
  Facts.EchopointInstalled.reset();
  Facts.Echopoints = {};
  Facts.Messages = {TFound::No, {}};
  Facts.PortHolders = std::vector<TPortHolder>{};
  Facts.FirewallRule = {TFound::No, {}};
  TStatusReport Report = StatusReport(Facts);
  EXPECT_EQ(Report.ExitCode, ExitOk) << Text(Report);
  EXPECT_TRUE(Has(Report, "role is unknown")) << Text(Report);
  EXPECT_TRUE(Has(Report, "echoprobe status --role operates|follows|both")) << Text(Report);
  EXPECT_FALSE(Has(Report, "PROBLEM")) << Text(Report);

  Facts.Echopoints = {5, 6};
  Report = StatusReport(Facts);
  EXPECT_EQ(Report.ExitCode, ExitProblem) << Text(Report);
  EXPECT_TRUE(Has(Report, "PROBLEM: 2 copies run")) << Text(Report);
}

TEST(StatusReport, FirewallRulesThatCannotBeReadInDetailAndEchoprobesRuleAreNoProblem) {
  TStatusFacts Facts = FollowingPC();
  Facts.FirewallRule = {TFound::Yes, "the firewall's interface cannot be read (get__NewEnum: 0x80004001)", {}, false};
  Facts.ProbeRule = {TFound::No, {}, {}, true};
  TStatusReport Report = StatusReport(Facts);
  EXPECT_EQ(Report.ExitCode, ExitOk) << Text(Report);
  EXPECT_TRUE(Has(Report, "  firewall rule         \"echopoint\" is there (whether it is on and lets echopoint hear "
                          "cannot be told: the firewall's interface cannot be read (get__NewEnum: 0x80004001))"))
      << Text(Report);
  EXPECT_TRUE(Has(Report, "  firewall rule         \"echoprobe\": there is none, so echoprobe hall may hear no "
                          "answers on this PC; run the setup again"))
      << Text(Report);
  Facts.ProbeRule = {TFound::Yes, {}, {TFirewallRule{}}, true};
  Facts.ProbeRule.Rules[0].LocalPorts = "19151";
  EXPECT_TRUE(Has(StatusReport(Facts), "\"echoprobe\": it opens port 19151 only, so echoprobe hall may hear no "
                                       "answers"))
      << Text(StatusReport(Facts));
}

TEST(StatusReport, AnEchopointThatDoesNotAnswerCannotTell) {
  TStatusFacts Facts = FollowingPC();
  Facts.Hearing.Answer.reset();
  const TStatusReport Report = StatusReport(Facts);
  EXPECT_EQ(Report.ExitCode, ExitError) << Text(Report);
  EXPECT_TRUE(Has(Report, "  listening             cannot tell: echopoint did not answer echoprobe's question")) << Text(Report);
  Facts.Hearing.Asked = false;  // not running: not asked
  EXPECT_FALSE(Has(StatusReport(Facts), "listening")) << Text(StatusReport(Facts));
}

TEST(StatusReport, WhatCannotBeToldIsSaidAndGivesTheErrorCode) {
  TStatusFacts Facts = FollowingPC();
  Facts.FirewallRule = {TFound::Unknown, "netsh ended with exit code 5"};
  TStatusReport Report = StatusReport(Facts);
  EXPECT_EQ(Report.ExitCode, ExitError) << Text(Report);
  EXPECT_TRUE(Has(Report, "  firewall rule         cannot tell: netsh ended with exit code 5\n")) << Text(Report);

  Facts.Echopoints = {};
  Report = StatusReport(Facts);
  EXPECT_EQ(Report.ExitCode, ExitProblem) << "a problem outweighs what cannot be told\n" << Text(Report);
}

TEST(StatusReport, LongFindingsGoOnUnderTheirTextWithinEightyColumns) {
  TStatusFacts Facts = FollowingPC();
  Facts.FirewallRule = {TFound::No, {}};
  Facts.EchopointInstalled.reset();
  Facts.GivenRole = TRole::Follows;
  SetProbeLanguage(TLanguage::German);
  const TStatusReport Report = StatusReport(Facts);
  SetProbeLanguage(TLanguage::English);
  const auto Rule = std::find_if(Report.Lines.begin(), Report.Lines.end(),
                                 [](const std::string& Line) { return Line.rfind("  Firewall-Regel ", 0) == 0; });
  ASSERT_NE(Rule, Report.Lines.end()) << Text(Report);
  EXPECT_EQ(*Rule, "  Firewall-Regel        PROBLEM: keine Regel \"echopoint\": die Windows-Firewall");
  EXPECT_EQ(Rule[1], "                        h\303\244lt die Datagramme wom\303\266glich von echopoint fern; das");
  EXPECT_EQ(Rule[2], "                        Setup erneut ausf\303\274hren");
  for (const std::string& Line : Report.Lines) {
    std::size_t Characters = 0;
    for (const char C : Line) Characters += (static_cast<unsigned char>(C) & 0xC0) != 0x80;
    EXPECT_LE(Characters, 79u) << Line;
  }
}

TEST(StatusReport, GermanTexts) {
  SetProbeLanguage(TLanguage::German);
  TStatusFacts Facts = FollowingPC();
  TStatusReport Report = StatusReport(Facts);
  EXPECT_EQ(Report.Lines.at(1), "Hier installiert: echopoint 1.0.0.");
  EXPECT_EQ(Report.Lines.at(2), "Dieser PC folgt.");
  EXPECT_TRUE(Has(Report, "  echopoint             l\303\244uft (PID 32)\n")) << Text(Report);
  EXPECT_TRUE(Has(Report, "  UDP-Port 19151        gehalten von echopoint.exe (PID 32) auf 198.18.0.2\n"))
      << Text(Report);
  EXPECT_EQ(Report.Lines.back(), "Kein Problem gefunden.");
  Facts.FirewallRule = {TFound::No, {}};
  Facts.Echopoints = {32, 48};
  Report = StatusReport(Facts);
  EXPECT_TRUE(Has(Report, "  Firewall-Regel        PROBLEM: keine Regel \"echopoint\"")) << Text(Report);
  EXPECT_EQ(Report.Lines.back(), "2 Probleme gefunden.");
  SetProbeLanguage(TLanguage::English);
}

}  // namespace
