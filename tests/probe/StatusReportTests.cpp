#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "probe/ExitCode.h"
#include "probe/Language.h"
#include "probe/StatusReport.h"

namespace {

// A following PC where everything is as it should be.
TStatusFacts FollowingPC() {
  TStatusFacts Facts;
  Facts.Folder = "C:\\Program Files\\echocaster";
  Facts.Version = "1.0.0";
  Facts.EchopointInstalled = "1.0.0";
  Facts.Echopoints = {32};
  Facts.RemoteSender = {TFound::No, {}};
  Facts.Messages = {TFound::Yes, {}};
  Facts.PortHolders = std::vector<TPortHolder>{{"198.18.0.2", {32, u"echopoint.exe"}}};
  Facts.FirewallRule = {TFound::Yes, {}};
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
  return Facts;
}

std::string Text(const TStatusReport& Report) {
  std::string Joined;
  for (const std::string& Line : Report.Lines) Joined += Line + "\n";
  return Joined;
}

// Every run of blanks and line ends as one blank, so that wrapped lines read as one.
std::string Squeezed(const std::string& Text) {
  std::string Result;
  for (const char C : Text)
    if (C != ' ' && C != '\n')
      Result += C;
    else if (!Result.empty() && Result.back() != ' ')
      Result += ' ';
  return Result;
}

bool Has(const TStatusReport& Report, const std::string& Part) {
  return Squeezed(Text(Report)).find(Squeezed(Part)) != std::string::npos;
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
                              "  firewall rule         \"echopoint\" is there\n"})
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

TEST(StatusReport, AFineOperatedPCIsNotAskedAboutEchopointsNeeds) {
  const TStatusReport Report = StatusReport(OperatedPC());
  EXPECT_EQ(Report.ExitCode, ExitOk) << Text(Report);
  EXPECT_EQ(Report.Lines.at(2), "Cantivo is operated on this PC.");
  for (const char* Absent : {"PROBLEM", "Messages", "firewall", "UDP port", "echopoint "})
    EXPECT_FALSE(Has(Report, Absent)) << Absent << "\n" << Text(Report);
  EXPECT_TRUE(Has(Report, "  Cantivo\\RemoteSender  exists: echocaster reads what Cantivo writes\n")) << Text(Report);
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
