#pragma once
// echoprobe's command line: a command of the table (probe/Commands.h), its arguments, and the
// options every command takes: --help (also -h, /?), --pause, and --version. Names, options and
// their words are matched with case ignored.
#include <optional>
#include <string>
#include <vector>

#include "probe/Role.h"

struct TCommandRow;

struct TCommandLine {
  const TCommandRow* Command = nullptr;  // none: echoprobe as a whole
  bool Help = false;                     // show the help of Command
  bool Version = false;                  // show echoprobe's version
  bool Pause = false;                    // wait for a key at the end
  std::string Error;                     // what is wrong with the command line; empty when nothing
  int Seconds = 30;                      // listen
  std::optional<std::string> Text;       // send, UTF-8; none: the test text
  std::optional<TRole> Role;             // status; none: from what is installed
  bool Watch = false;                    // hall: again every two seconds until a key is pressed
  int Lines = 40;                        // log
};

constexpr int MaxListenSeconds = 86400;
constexpr int MaxLogLines = 100000;

// Args: the arguments after the program's name, in UTF-8. No command, no help and no version
// give no Command with an empty Error: the caller shows the overview as a usage error.
TCommandLine ParseCommandLine(const std::vector<std::string>& Args);

// Each command's reading of its arguments (the common options taken out): what is wrong, or empty.
std::string ParseNoArguments(const std::vector<std::string>& Args, TCommandLine& Line);
std::string ParseListen(const std::vector<std::string>& Args, TCommandLine& Line);
std::string ParseSend(const std::vector<std::string>& Args, TCommandLine& Line);
std::string ParseStatus(const std::vector<std::string>& Args, TCommandLine& Line);
std::string ParseHall(const std::vector<std::string>& Args, TCommandLine& Line);
std::string ParseLog(const std::vector<std::string>& Args, TCommandLine& Line);
