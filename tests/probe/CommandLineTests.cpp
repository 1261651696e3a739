/*
 * Checks how arguments become a TCommandLine and how the command table ties names, help texts and
 * Run functions together. The tests are mostly tables: each row's arguments go through
 * ParseCommandLine, and the resulting fields are compared with the row. Mistakes come back as text
 * in Error, so a row says just whether there is one. Running a command leaves an entry in the
 * shared RecordedRuns, which must be cleared before each run that is looked at. Help and error
 * texts follow the global language, which the tests set back to English.
 */
#include <gtest/gtest.h>

#include "probe/CommandLine.h"
#include "probe/Commands.h"
#include "tests/probe/RecordedRuns.h"

namespace {

// Text without a value means that no text was given, while an empty string is a text given as "":
// the two "send" cases below depend on this difference.
struct Case {
  std::vector<std::string> Args;
  const char* Command;  // null: none
  bool Help;
  bool Error;
  int Seconds;
  std::optional<std::string> Text;
};

// The brackets keep the arguments apart in a failure message: {"send", ""} reads [send][], which
// differs from [send].
std::string Joined(const std::vector<std::string>& Args) {
  std::string Text;
  for (const auto& Arg : Args) Text += "[" + Arg + "]";
  return Text;
}

// Turns a null row into a printable name, so a comparison can fail with a message instead of
// reading through a null pointer.
std::string NameOf(const TCommandRow* Row) { return Row ? std::string(Row->Name) : "(none)"; }

TEST(CommandLine, CommandsArgumentsHelpAndMistakes) {
  // Seconds default to 30 and must be whole numbers from 1 to 86400, so both sides of each limit
  // are tried; 99999999999 does not fit into 32 bits and must be an error, not a wrapped number.
  // Names and options match in any case. "help nonsense" asks for help and is a mistake at once,
  // while "listen 5 --help" is plain help. Several words after "send" are joined with one space.
  const Case Cases[] = {
      {{}, nullptr, false, false, 30, {}},
      {{"--help"}, nullptr, true, false, 30, {}},
      {{"/?"}, nullptr, true, false, 30, {}},
      {{"help", "listen"}, "listen", true, false, 30, {}},
      {{"HELP", "Listen"}, "listen", true, false, 30, {}},
      {{"help", "nonsense"}, nullptr, true, true, 30, {}},
      {{"adapters"}, "adapters", false, false, 30, {}},
      {{"ADAPTERS"}, "adapters", false, false, 30, {}},
      {{"adapters", "--help"}, "adapters", true, false, 30, {}},
      {{"adapters", "--HELP"}, "adapters", true, false, 30, {}},
      {{"adapters", "eth0"}, "adapters", false, true, 30, {}},
      {{"status"}, "status", false, false, 30, {}},
      {{"Status"}, "status", false, false, 30, {}},
      {{"status", "-h"}, "status", true, false, 30, {}},
      {{"status", "now"}, "status", false, true, 30, {}},
      {{"listen"}, "listen", false, false, 30, {}},
      {{"LISTEN", "5"}, "listen", false, false, 5, {}},
      {{"listen", "86400"}, "listen", false, false, 86400, {}},
      {{"listen", "86401"}, "listen", false, true, 30, {}},
      {{"listen", "0"}, "listen", false, true, 30, {}},
      {{"listen", "-5"}, "listen", false, true, 30, {}},
      {{"listen", "1.5"}, "listen", false, true, 30, {}},
      {{"listen", "99999999999"}, "listen", false, true, 30, {}},
      {{"listen", "5", "6"}, "listen", false, true, 30, {}},
      {{"listen", "5", "--help"}, "listen", true, false, 30, {}},
      {{"send"}, "send", false, false, 30, {}},
      {{"send", ""}, "send", false, false, 30, ""},
      {{"send", "Gr\303\274\303\237e"}, "send", false, false, 30, "Gr\303\274\303\237e"},
      {{"send", "Two", "Words"}, "send", false, false, 30, "Two Words"},
      {{"send", "--help"}, "send", true, false, 30, {}},
      {{"listne"}, nullptr, false, true, 30, {}},
  };
  for (const Case& C : Cases) {
    const TCommandLine Line = ParseCommandLine(C.Args);
    const std::string Name = Joined(C.Args);
    // The command is compared even for a mistake: "listen 0" still names listen, so the caller can
    // tell which command was meant.
    EXPECT_EQ(NameOf(Line.Command), C.Command ? C.Command : "(none)") << Name;
    EXPECT_EQ(Line.Help, C.Help) << Name;
    EXPECT_EQ(!Line.Error.empty(), C.Error) << Name << ": " << Line.Error;
    EXPECT_EQ(Line.Text, C.Text) << Name;
    // After a mistake the seconds have no promised value, so they are compared just for good
    // command lines.
    if (!C.Error) {
      EXPECT_EQ(Line.Seconds, C.Seconds) << Name;
    }
  }
}

TEST(CommandLine, RoleOfStatusInAnyCaseAndBothSpellings) {
  struct RoleCase {
    std::vector<std::string> Args;
    std::optional<TRole> Role;
    bool Error;
  };
  // The value may follow as the next argument or after "=". With "--role=" the value is empty and
  // that is already the mistake: the "follows" after it is not taken as the value.
  const RoleCase Cases[] = {
      {{"status"}, std::nullopt, false},
      {{"status", "--role", "follows"}, TRole::Follows, false},
      {{"status", "--ROLE", "Operates"}, TRole::Operates, false},
      {{"status", "--role=BOTH"}, TRole::Both, false},
      {{"status", "--role"}, std::nullopt, true},
      {{"status", "--role", "leads"}, std::nullopt, true},
      {{"status", "--role=", "follows"}, std::nullopt, true},
      {{"status", "follows"}, std::nullopt, true},
  };
  for (const RoleCase& C : Cases) {
    const TCommandLine Line = ParseCommandLine(C.Args);
    EXPECT_EQ(!Line.Error.empty(), C.Error) << Joined(C.Args) << ": " << Line.Error;
    if (!C.Error) {
      EXPECT_EQ(Line.Role, C.Role) << Joined(C.Args);
    }
  }
}

TEST(CommandLine, HallsWatchAndTheLinesOfLog) {
  struct OptionCase {
    std::vector<std::string> Args;
    bool Watch;
    int Lines;
    bool Error;
  };
  // Lines default to 40 and may be 1 to 100000; the cases try both limits and the numbers just
  // outside them. A number after "hall --watch" is an error, since that option takes no value.
  const OptionCase Cases[] = {
      {{"hall"}, false, 40, false},
      {{"Hall", "--Watch"}, true, 40, false},
      {{"hall", "--watch", "--pause"}, true, 40, false},
      {{"hall", "now"}, false, 40, true},
      {{"hall", "--watch", "5"}, false, 40, true},
      {{"log"}, false, 40, false},
      {{"LOG", "7"}, false, 7, false},
      {{"log", "100000"}, false, 100000, false},
      {{"log", "100001"}, false, 40, true},
      {{"log", "0"}, false, 40, true},
      {{"log", "all"}, false, 40, true},
      {{"log", "5", "6"}, false, 40, true},
  };
  for (const OptionCase& C : Cases) {
    const TCommandLine Line = ParseCommandLine(C.Args);
    EXPECT_EQ(!Line.Error.empty(), C.Error) << Joined(C.Args) << ": " << Line.Error;
    // Watch and Lines are not checked after a mistake, so the values in those rows do not count.
    if (C.Error) continue;
    EXPECT_EQ(Line.Watch, C.Watch) << Joined(C.Args);
    EXPECT_EQ(Line.Lines, C.Lines) << Joined(C.Args);
  }
}

// --pause may stand before, between or after the other words and is taken out of them: "send
// --PAUSE hello" sends "hello", not the option. Alone it is neither a mistake nor a request for
// help, and the command stays null.
TEST(CommandLine, PauseAndVersionGoWithAnyCommandOrAlone) {
  const TCommandLine Status = ParseCommandLine({"status", "--pause"});
  EXPECT_EQ(NameOf(Status.Command), "status");
  EXPECT_TRUE(Status.Pause);
  EXPECT_TRUE(Status.Error.empty()) << Status.Error;

  const TCommandLine Send = ParseCommandLine({"send", "--PAUSE", "hello"});
  EXPECT_TRUE(Send.Pause);
  EXPECT_EQ(Send.Text, "hello");

  const TCommandLine Version = ParseCommandLine({"--Version"});
  EXPECT_TRUE(Version.Version);
  EXPECT_EQ(Version.Command, nullptr);
  EXPECT_TRUE(Version.Error.empty());

  const TCommandLine Nothing = ParseCommandLine({"--pause"});
  EXPECT_TRUE(Nothing.Pause);
  EXPECT_EQ(Nothing.Command, nullptr);
  EXPECT_FALSE(Nothing.Help);
}

TEST(CommandLine, EveryRowIsFoundByItsNameAndRunsItsOwnCommand) {
  for (const TCommandRow& Row : CommandTable()) {
    std::string Upper(Row.Name);
    // This shift is right for the letters a to z alone; a command name with a digit or a hyphen
    // would turn into another character and not be found.
    for (char& C : Upper) C = static_cast<char>(C - 'a' + 'A');
    const TCommandLine Line = ParseCommandLine({Upper});
    // Compares addresses, so the parser must point into the very table that CommandTable gives,
    // not to a copy of the row. ASSERT stops here on a failure, because Command is used just
    // below.
    ASSERT_EQ(Line.Command, &Row) << Row.Name;
    RecordedRuns.clear();
    EXPECT_EQ(Line.Command->Run(Line), 1);
    // Has to be an ASSERT: the next line reads entry 0, which must exist.
    ASSERT_EQ(RecordedRuns.size(), 1u);
    EXPECT_EQ(RecordedRuns[0].Name, Row.Name);
  }
  const TCommandLine Listen = ParseCommandLine({"listen", "7"});
  RecordedRuns.clear();
  Listen.Command->Run(Listen);
  // Shows that the parsed values reach the command, not just its name; at() throws if nothing was
  // recorded.
  EXPECT_EQ(RecordedRuns.at(0).Line.Seconds, 7);
}

TEST(CommandLine, EveryCommandHasItsOwnHelpAndALineInTheOverviewInEachLanguage) {
  const struct {
    TLanguage Language;
    const char* ExitCodes;
  } Languages[] = {{TLanguage::English, "Exit codes:"}, {TLanguage::German, "Exit-Codes:"}};
  for (const auto& L : Languages) {
    SetProbeLanguage(L.Language);
    // Made after the language is set, as the help is put together in the language of the moment. A
    // null row asks for the overview of the commands.
    const std::string Overview = HelpText(nullptr);
    for (const TCommandRow& Row : CommandTable()) {
      const std::string Text = HelpText(&Row);
      // rfind with start position 0 can match at the beginning alone, so this checks that the help
      // starts with the command's own name.
      EXPECT_EQ(Text.rfind("echoprobe " + std::string(Row.Name), 0), 0u) << Text;
      EXPECT_NE(Text.find(L.ExitCodes), std::string::npos) << Text;
      // The two leading spaces tie the match to an indented line of the overview, so a mention in
      // running text right after a single space is not enough.
      EXPECT_NE(Overview.find("  echoprobe " + std::string(Row.Name)), std::string::npos) << Overview;
      EXPECT_NE(Overview.find(Say(Row.Summary)), std::string::npos) << Overview;
    }
  }
  SetProbeLanguage(TLanguage::English);
}

// The adapters' help tells echopoint's rule as it binds now: the setup's network first.
TEST(CommandLine, TheAdaptersHelpNamesTheSetupsNetworkInEachLanguage) {
  // The option is written the same in both languages, so one search text serves for both.
  for (const TLanguage Language : {TLanguage::English, TLanguage::German}) {
    SetProbeLanguage(Language);
    EXPECT_NE(HelpText(CommandNamed("adapters")).find("(/LISTEN=)"), std::string::npos);
  }
  SetProbeLanguage(TLanguage::English);
}

TEST(CommandLine, MistakesAreToldInTheProbesLanguage) {
  // The language must be set before parsing: the message is worded then and stays in that language
  // in Error.
  SetProbeLanguage(TLanguage::German);
  EXPECT_EQ(ParseCommandLine({"listne"}).Error, "unbekannter Befehl: listne");
  SetProbeLanguage(TLanguage::English);
  EXPECT_EQ(ParseCommandLine({"listne"}).Error, "unknown command: listne");
}

}  // namespace
