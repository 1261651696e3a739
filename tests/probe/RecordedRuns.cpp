// The commands' runs for the native tests: each notes that it ran and with which line.
#include "tests/probe/RecordedRuns.h"

#include "probe/Commands.h"

std::vector<TRecordedRun> RecordedRuns;

namespace {

int Record(const char* Name, const TCommandLine& Line) {
  RecordedRuns.push_back({Name, Line});
  return static_cast<int>(RecordedRuns.size());
}

}  // namespace

int RunAdapters(const TCommandLine& Line) { return Record("adapters", Line); }
int RunHall(const TCommandLine& Line) { return Record("hall", Line); }
int RunListen(const TCommandLine& Line) { return Record("listen", Line); }
int RunLog(const TCommandLine& Line) { return Record("log", Line); }
int RunSend(const TCommandLine& Line) { return Record("send", Line); }
int RunStatus(const TCommandLine& Line) { return Record("status", Line); }
