// echoprobe: a console tool that shows why a PC does not follow. See HelpText.cpp.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/Wide.h"
#include "probe/CommandLine.h"
#include "probe/ExitCode.h"
#include "probe/win/Commands.h"
#include "probe/win/Console.h"
#include "support/Exception.h"
#include "support/Utf8.h"

namespace {

int Run(const TCommandLine& Line) {
  switch (Line.Command) {
    case TCommand::Adapters:
      return RunAdapters();
    case TCommand::Listen:
      return RunListen(Line.Seconds);
    case TCommand::Send:
      return RunSend(Line.Text);
    case TCommand::Status:
      return RunStatus();
    case TCommand::Overview:
      break;
  }
  return ExitUsage;
}

}  // namespace

int wmain(int Argc, wchar_t** Argv) {
  std::vector<std::string> Args;
  for (int I = 1; I < Argc; ++I) Args.push_back(Utf8Encode(FromWide(Argv[I])));
  const TCommandLine Line = ParseCommandLine(Args);
  if (!Line.Error.empty() || (!Line.Help && Line.Command == TCommand::Overview)) {
    PrintErrorText((Line.Error.empty() ? "" : "echoprobe: " + Line.Error + "\n\n") + HelpText(Line.Command));
    return ExitUsage;
  }
  if (Line.Help) {
    PrintText(HelpText(Line.Command));
    return ExitOk;
  }
  try {
    return Run(Line);
  } catch (const Exception& E) {
    PrintErrorText("echoprobe: " + Utf8Encode(E.Message()) + "\n");
    return ExitError;
  }
}
