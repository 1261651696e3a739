#pragma once
// Stand-ins for the commands' runs, which are Windows only: every call is noted here.
#include <string>
#include <vector>

#include "probe/CommandLine.h"

struct TRecordedRun {
  std::string Name;
  TCommandLine Line;
};

extern std::vector<TRecordedRun> RecordedRuns;
