#pragma once
// echoprobe's commands, one row each: the command line's parsing, the help and the dispatch
// all walk this table. A new command is a new row and its run.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "probe/CommandLine.h"
#include "probe/Language.h"

struct TCommandRow {
  std::string_view Name;  // in lower case
  TText Usage;            // the arguments, as the overview shows them: "[SECONDS]"
  TText Summary;          // one line for the overview
  TText Help;             // the command's own help
  std::string (*Parse)(const std::vector<std::string>& Args, TCommandLine& Line);
  // Prints the report and returns its exit code (probe/ExitCode.h); errors of the system leave
  // as exceptions (support/Exception.h).
  int (*Run)(const TCommandLine& Line);
};

std::span<const TCommandRow> CommandTable();

// The row of that name, case ignored; none when there is no such command.
const TCommandRow* CommandNamed(std::string_view Name);

// The help of Command in the probe's language, or of echoprobe as a whole (every row's usage and
// summary) for none.
std::string HelpText(const TCommandRow* Command);

// The runs (probe/win/).
int RunAdapters(const TCommandLine& Line);
int RunHall(const TCommandLine& Line);
int RunListen(const TCommandLine& Line);
int RunLog(const TCommandLine& Line);
int RunSend(const TCommandLine& Line);
int RunStatus(const TCommandLine& Line);
