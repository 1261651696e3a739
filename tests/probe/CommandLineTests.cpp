#include <gtest/gtest.h>

#include "probe/CommandLine.h"

namespace {

struct Case {
  std::vector<std::string> Args;
  TCommand Command;
  bool Help;
  bool Error;
  int Seconds;
  std::optional<std::string> Text;
};

std::string Joined(const std::vector<std::string>& Args) {
  std::string Text;
  for (const auto& Arg : Args) Text += "[" + Arg + "]";
  return Text;
}

TEST(CommandLine, CommandsArgumentsHelpAndMistakes) {
  using enum TCommand;
  const Case Cases[] = {
      {{}, Overview, false, false, 30, {}},
      {{"--help"}, Overview, true, false, 30, {}},
      {{"/?"}, Overview, true, false, 30, {}},
      {{"help", "listen"}, Listen, true, false, 30, {}},
      {{"help", "nonsense"}, Overview, true, true, 30, {}},
      {{"adapters"}, Adapters, false, false, 30, {}},
      {{"adapters", "--help"}, Adapters, true, false, 30, {}},
      {{"adapters", "eth0"}, Adapters, false, true, 30, {}},
      {{"status"}, Status, false, false, 30, {}},
      {{"status", "-h"}, Status, true, false, 30, {}},
      {{"status", "now"}, Status, false, true, 30, {}},
      {{"listen"}, Listen, false, false, 30, {}},
      {{"listen", "5"}, Listen, false, false, 5, {}},
      {{"listen", "86400"}, Listen, false, false, 86400, {}},
      {{"listen", "86401"}, Listen, false, true, 30, {}},
      {{"listen", "0"}, Listen, false, true, 30, {}},
      {{"listen", "-5"}, Listen, false, true, 30, {}},
      {{"listen", "1.5"}, Listen, false, true, 30, {}},
      {{"listen", "99999999999"}, Listen, false, true, 30, {}},
      {{"listen", "5", "6"}, Listen, false, true, 5, {}},
      {{"listen", "5", "--help"}, Listen, true, false, 30, {}},
      {{"send"}, Send, false, false, 30, {}},
      {{"send", ""}, Send, false, false, 30, ""},
      {{"send", "Gr\303\274\303\237e"}, Send, false, false, 30, "Gr\303\274\303\237e"},
      {{"send", "two", "words"}, Send, false, false, 30, "two words"},
      {{"send", "--help"}, Send, true, false, 30, {}},
      {{"listne"}, Overview, false, true, 30, {}},
  };
  for (const Case& C : Cases) {
    const TCommandLine Line = ParseCommandLine(C.Args);
    const std::string Name = Joined(C.Args);
    EXPECT_EQ(Line.Command, C.Command) << Name;
    EXPECT_EQ(Line.Help, C.Help) << Name;
    EXPECT_EQ(!Line.Error.empty(), C.Error) << Name << ": " << Line.Error;
    EXPECT_EQ(Line.Text, C.Text) << Name;
    if (!C.Error) {
      EXPECT_EQ(Line.Seconds, C.Seconds) << Name;
    }
  }
}

TEST(CommandLine, EveryCommandHasItsOwnHelpWithItsExitCodes) {
  using enum TCommand;
  for (const TCommand Command : {Adapters, Listen, Send, Status}) {
    const std::string Text = HelpText(Command);
    EXPECT_EQ(Text.rfind("echoprobe ", 0), 0u) << Text;
    EXPECT_NE(Text, HelpText(Overview));
    EXPECT_NE(Text.find("Exit codes:"), std::string::npos) << Text;
  }
}

}  // namespace
