#include "probe/CommandLine.h"

#include "probe/Commands.h"

namespace {

bool IsHelpOption(const std::string& Arg) {
  const std::string Lower = Lowered(Arg);
  return Lower == "--help" || Lower == "-h" || Lower == "/?";
}

bool IsOption(const std::string& Arg, std::string_view Name) { return Lowered(Arg) == Name; }

std::optional<int> WholeNumber(const std::string& Text, int Most) {
  if (Text.empty() || Text.size() > 6 || Text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int Value = std::stoi(Text);
  if (Value < 1 || Value > Most) return std::nullopt;
  return Value;
}

// At most one argument, a whole number from 1 to Most, into Value: what is wrong, or empty.
std::string OneNumber(const std::vector<std::string>& Args, const TText& TooMany, const TText& Wrong, int Most,
                      int& Value) {
  if (Args.size() > 1) return Say(TooMany);
  if (Args.empty()) return "";
  const std::optional<int> Number = WholeNumber(Args[0], Most);
  if (!Number) return Say(Wrong, {std::to_string(Most)});
  Value = *Number;
  return "";
}

std::string Joined(const std::vector<std::string>& Args) {
  std::string Text;
  for (std::size_t I = 0; I < Args.size(); ++I) Text += (I ? " " : "") + Args[I];
  return Text;
}

// Takes the options every command knows out of Args and notes them in Line.
std::vector<std::string> WithoutCommonOptions(const std::vector<std::string>& Args, TCommandLine& Line) {
  std::vector<std::string> Rest;
  for (const std::string& Arg : Args) {
    if (IsHelpOption(Arg))
      Line.Help = true;
    else if (IsOption(Arg, "--pause"))
      Line.Pause = true;
    else if (IsOption(Arg, "--version"))
      Line.Version = true;
    else
      Rest.push_back(Arg);
  }
  return Rest;
}

}  // namespace

std::string ParseNoArguments(const std::vector<std::string>& Args, TCommandLine&) {
  return Args.empty() ? "" : Say({"unexpected argument: %1", "unerwartetes Argument: %1"}, {Args[0]});
}

std::string ParseListen(const std::vector<std::string>& Args, TCommandLine& Line) {
  return OneNumber(
      Args, {"listen takes at most one argument, SECONDS", "listen nimmt h\303\266chstens ein Argument, SEKUNDEN"},
      {"SECONDS must be a whole number from 1 to %1", "SEKUNDEN muss eine ganze Zahl von 1 bis %1 sein"},
      MaxListenSeconds, Line.Seconds);
}

std::string ParseSend(const std::vector<std::string>& Args, TCommandLine& Line) {
  if (!Args.empty()) Line.Text = Joined(Args);
  return "";
}

std::string ParseStatus(const std::vector<std::string>& Args, TCommandLine& Line) {
  const TText RoleWanted = {"--role takes operates, follows or both", "--role nimmt operates, follows oder both"};
  for (std::size_t I = 0; I < Args.size(); ++I) {
    const std::string Lower = Lowered(Args[I]);
    std::string Value;
    if (Lower == "--role") {
      if (++I == Args.size()) return Say(RoleWanted);
      Value = Args[I];
    } else if (Lower.rfind("--role=", 0) == 0) {
      Value = Args[I].substr(7);
    } else {
      return ParseNoArguments({Args[I]}, Line);
    }
    Line.Role = RoleNamed(Value);
    if (!Line.Role) return Say(RoleWanted);
  }
  return "";
}

std::string ParseHall(const std::vector<std::string>& Args, TCommandLine& Line) {
  for (const std::string& Arg : Args) {
    if (!IsOption(Arg, "--watch")) return ParseNoArguments({Arg}, Line);
    Line.Watch = true;
  }
  return "";
}

std::string ParseLog(const std::vector<std::string>& Args, TCommandLine& Line) {
  return OneNumber(Args, {"log takes at most one argument, LINES", "log nimmt h\303\266chstens ein Argument, ZEILEN"},
                   {"LINES must be a whole number from 1 to %1", "ZEILEN muss eine ganze Zahl von 1 bis %1 sein"},
                   MaxLogLines, Line.Lines);
}

TCommandLine ParseCommandLine(const std::vector<std::string>& Args) {
  TCommandLine Line;
  std::vector<std::string> Rest = WithoutCommonOptions(Args, Line);
  if (Rest.empty()) return Line;
  if (Lowered(Rest[0]) == "help") {
    Line.Help = true;
    if (Rest.size() > 1 && !(Line.Command = CommandNamed(Rest[1])))
      Line.Error = Say({"no help for: %1", "keine Hilfe zu: %1"}, {Rest[1]});
    return Line;
  }
  Line.Command = CommandNamed(Rest[0]);
  if (!Line.Command) {
    Line.Error = Say({"unknown command: %1", "unbekannter Befehl: %1"}, {Rest[0]});
    return Line;
  }
  Rest.erase(Rest.begin());
  if (!Line.Help && !Line.Version) Line.Error = Line.Command->Parse(Rest, Line);
  return Line;
}
