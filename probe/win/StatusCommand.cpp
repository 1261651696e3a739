#include <windows.h>

#include "platform/MailSlot.h"
#include "platform/SystemError.h"
#include "probe/ExitCode.h"
#include "probe/win/Commands.h"
#include "probe/win/Console.h"
#include "probe/win/Processes.h"
#include "support/Utf8.h"
#include "transport/MulticastEndpoint.h"

namespace {

enum class TSlotState { Exists, Missing, Unknown };

struct TSlotProbe {
  TSlotState State;
  DWORD Error;
};

// Opening a mailslot for writing tells whether it exists; nothing is written.
TSlotProbe ProbeMailSlot(const std::u16string& Name) {
  const TUniqueHandle Slot = OpenMailSlotForWriting(Name);
  if (Slot.Valid()) return {TSlotState::Exists, 0};
  const DWORD Error = GetLastError();
  const bool Missing = Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND;
  return {Missing ? TSlotState::Missing : TSlotState::Unknown, Error};
}

std::string Padded(std::string Text, std::size_t Width) {
  if (Text.size() < Width) Text.resize(Width, ' ');
  return Text;
}

std::string CannotTell(const std::u16string& Message, unsigned long Error) {
  return "cannot tell: " + Utf8Encode(Message) + " (error " + std::to_string(Error) + ")";
}

struct TSlotTexts {
  const char* ExistsRunning;
  const char* ExistsNotRunning;
  const char* MissingRunning;
  const char* MissingNotRunning;
};

constexpr TSlotTexts RemoteSenderTexts = {
    "exists: echocaster reads what Cantivo writes",
    "exists, but echocaster does not run: another program owns it",
    "missing, although echocaster runs: it could not create it",
    "missing: echocaster does not run, and what Cantivo writes goes nowhere",
};

constexpr TSlotTexts MessagesTexts = {
    "exists: Cantivo listens for echopoint's texts",
    "exists: Cantivo listens",
    "missing: Cantivo does not run or does not listen, and echopoint's texts go nowhere",
    "missing: Cantivo does not run or does not listen",
};

// Running: whether the program the texts speak of (echocaster, or echopoint) runs.
bool PrintMailSlot(const char* Name, const TSlotTexts& Texts, bool Running) {
  const TSlotProbe Probe = ProbeMailSlot(AsciiToUnicode(Name));
  std::string State;
  if (Probe.State == TSlotState::Exists)
    State = Running ? Texts.ExistsRunning : Texts.ExistsNotRunning;
  else if (Probe.State == TSlotState::Missing)
    State = Running ? Texts.MissingRunning : Texts.MissingNotRunning;
  else
    State = CannotTell(SysErrorMessage(Probe.Error), Probe.Error);
  PrintLine("  " + Padded(Name, 20) + "  " + State);
  return Probe.State != TSlotState::Unknown;
}

bool PrintProgram(const char* Name, const std::vector<TProcess>& Found) {
  std::string Line = "  " + Padded(Name, 10) + "  ";
  if (Found.empty()) Line += "not running";
  for (std::size_t I = 0; I < Found.size(); ++I)
    Line += (I ? ", " : "running (") + std::string("pid ") + std::to_string(Found[I].Pid);
  PrintLine(Found.empty() ? Line : Line + ")");
  return !Found.empty();
}

bool PrintPort(bool EchopointRuns) {
  PrintLine("UDP port " + std::to_string(CVPort) + ":");
  std::vector<TPortHolder> Holders;
  try {
    Holders = UdpPortHolders(CVPort);
  } catch (const EOSError& E) {
    PrintLine("  " + CannotTell(E.Message(), E.ErrorCode()));
    return false;
  }
  for (const TPortHolder& Holder : Holders) PrintLine("  held by " + HolderText(Holder));
  if (Holders.empty()) PrintLine("  free: no program holds it");
  if (Holders.empty() && EchopointRuns)
    PrintLine("  echopoint runs but does not listen: its error message tells why (see also echoprobe adapters)");
  return true;
}

}  // namespace

int RunStatus() {
  const std::vector<TProcess> Processes = RunningProcesses();
  PrintLine("Programs:");
  const bool CasterRuns = PrintProgram("echocaster", ProcessesNamed(Processes, u"echocaster.exe"));
  const bool PointRuns = PrintProgram("echopoint", ProcessesNamed(Processes, u"echopoint.exe"));
  PrintLine("Mailslots:");
  bool Known = PrintMailSlot("Cantivo\\RemoteSender", RemoteSenderTexts, CasterRuns);
  Known = PrintMailSlot("Cantivo\\Messages", MessagesTexts, PointRuns) && Known;
  Known = PrintPort(PointRuns) && Known;
  return Known ? ExitOk : ExitError;
}
