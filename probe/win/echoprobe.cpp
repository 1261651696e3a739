// echoprobe: a console tool that shows why a PC does not follow. Its commands and their help:
// probe/CommandTable.cpp.
#include <windows.h>

#include <string>
#include <vector>

#include "probe/CommandLine.h"
#include "probe/Commands.h"
#include "probe/ExitCode.h"
#include "probe/Language.h"
#include "probe/win/Console.h"
#include "probe/win/Installation.h"
#include "support/Exception.h"
#include "support/Utf8.h"
#include "support/win/CodePage.h"
#include "support/win/DUtilWin.h"

namespace {

int Run(const TCommandLine& Line) {
  if (!Line.Error.empty() || (!Line.Help && !Line.Version && !Line.Command)) {
    PrintErrorText((Line.Error.empty() ? "" : "echoprobe: " + Line.Error + "\n\n") + HelpText(Line.Command));
    return ExitUsage;
  }
  if (Line.Version) {
    PrintLine("echoprobe " + OwnVersion());
    return ExitOk;
  }
  if (Line.Help) {
    PrintText(HelpText(Line.Command));
    return ExitOk;
  }
  try {
    return Line.Command->Run(Line);
  } catch (const Exception& E) {
    PrintErrorText("echoprobe: " + Utf8Encode(E.Message()) + "\n");
    return ExitError;
  }
}

}  // namespace

int wmain(int Argc, wchar_t** Argv) {
  SetProbeLanguage(UserUILanguage());
  std::vector<std::string> Args;
  for (int I = 1; I < Argc; ++I) Args.push_back(Utf8Encode(FromWide(Argv[I])));
  const TCommandLine Line = ParseCommandLine(Args);
  const int Code = Run(Line);
  if (Line.Pause) WaitForKey();
  return Code;
}
