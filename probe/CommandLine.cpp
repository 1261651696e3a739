#include "probe/CommandLine.h"

#include <algorithm>

namespace {

struct TCommandName {
  const char* Name;
  TCommand Command;
};

constexpr TCommandName CommandNames[] = {
    {"adapters", TCommand::Adapters},
    {"listen", TCommand::Listen},
    {"send", TCommand::Send},
    {"status", TCommand::Status},
};

bool IsHelpOption(const std::string& Arg) { return Arg == "--help" || Arg == "-h" || Arg == "/?"; }

std::optional<TCommand> CommandNamed(const std::string& Name) {
  for (const TCommandName& Entry : CommandNames)
    if (Name == Entry.Name) return Entry.Command;
  return std::nullopt;
}

std::optional<int> WholeSeconds(const std::string& Text) {
  if (Text.empty() || Text.size() > 5 || Text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int Value = std::stoi(Text);
  if (Value < 1 || Value > MaxListenSeconds) return std::nullopt;
  return Value;
}

std::string Joined(std::vector<std::string>::const_iterator First, std::vector<std::string>::const_iterator Last) {
  std::string Text;
  for (auto It = First; It != Last; ++It) Text += (It == First ? "" : " ") + *It;
  return Text;
}

void ParseArguments(const std::vector<std::string>& Rest, TCommandLine& Line) {
  switch (Line.Command) {
    case TCommand::Listen:
      if (Rest.size() > 1) {
        Line.Error = "listen takes at most one argument, SECONDS";
      } else if (!Rest.empty()) {
        const std::optional<int> Seconds = WholeSeconds(Rest[0]);
        if (Seconds)
          Line.Seconds = *Seconds;
        else
          Line.Error = "SECONDS must be a whole number from 1 to " + std::to_string(MaxListenSeconds);
      }
      break;
    case TCommand::Send:
      if (!Rest.empty()) Line.Text = Joined(Rest.begin(), Rest.end());
      break;
    default:
      if (!Rest.empty()) Line.Error = "unexpected argument: " + Rest[0];
      break;
  }
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& Args) {
  TCommandLine Line;
  if (Args.empty()) return Line;
  if (IsHelpOption(Args[0]) || Args[0] == "help") {
    Line.Help = true;
    if (Args.size() > 1) {
      const std::optional<TCommand> Topic = CommandNamed(Args[1]);
      if (Topic)
        Line.Command = *Topic;
      else
        Line.Error = "no help for: " + Args[1];
    }
    return Line;
  }
  const std::optional<TCommand> Command = CommandNamed(Args[0]);
  if (!Command) {
    Line.Error = "unknown command: " + Args[0];
    return Line;
  }
  Line.Command = *Command;
  const std::vector<std::string> Rest(Args.begin() + 1, Args.end());
  if (std::any_of(Rest.begin(), Rest.end(), IsHelpOption)) {
    Line.Help = true;
    return Line;
  }
  ParseArguments(Rest, Line);
  return Line;
}
