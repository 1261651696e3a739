#pragma once
// echoprobe's command line: a command, its arguments, or a request for help.
#include <optional>
#include <string>
#include <vector>

enum class TCommand { Overview, Adapters, Listen, Send, Status };

struct TCommandLine {
  TCommand Command = TCommand::Overview;
  bool Help = false;                // show the help of Command
  std::string Error;                // what is wrong with the command line; empty when nothing
  int Seconds = 30;                 // listen
  std::optional<std::string> Text;  // send, UTF-8; none: the test text
};

constexpr int MaxListenSeconds = 86400;

// Args: the arguments after the program's name, in UTF-8. No arguments give the overview
// with an empty Error and Help false: the caller shows the overview as a usage error.
TCommandLine ParseCommandLine(const std::vector<std::string>& Args);

// The help text of a command, or of echoprobe as a whole for Overview.
std::string HelpText(TCommand Command);
