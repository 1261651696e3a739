#include <windows.h>

#include "platform/MailSlot.h"
#include "platform/SystemError.h"
#include "probe/Commands.h"
#include "probe/StatusReport.h"
#include "probe/win/Console.h"
#include "probe/win/FirewallRule.h"
#include "probe/win/Installation.h"
#include "probe/win/Processes.h"
#include "support/Utf8.h"
#include "transport/MulticastEndpoint.h"

namespace {

std::string ErrorText(unsigned long Error) {
  return Utf8Encode(SysErrorMessage(Error)) + " (" + std::to_string(Error) + ")";
}

// Opening a mailslot for writing tells whether it exists; nothing is written.
TFinding MailSlotFinding(const std::u16string& Name) {
  const TUniqueHandle Slot = OpenMailSlotForWriting(Name);
  if (Slot.Valid()) return {TFound::Yes, {}};
  const DWORD Error = GetLastError();
  if (Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND) return {TFound::No, {}};
  return {TFound::Unknown, ErrorText(Error)};
}

std::vector<unsigned long> Pids(const std::vector<TProcess>& Processes, const std::u16string& Name) {
  std::vector<unsigned long> Result;
  for (const TProcess& Process : ProcessesNamed(Processes, Name)) Result.push_back(Process.Pid);
  return Result;
}

void FindPortHolders(TStatusFacts& Facts) {
  try {
    Facts.PortHolders = UdpPortHolders(CVPort);
  } catch (const EOSError& E) {
    Facts.PortError = Utf8Encode(E.Message()) + " (" + std::to_string(E.ErrorCode()) + ")";
  }
}

TStatusFacts Facts(const TCommandLine& Line) {
  TStatusFacts Facts;
  Facts.Folder = Utf8Encode(OwnFolder());
  Facts.Version = OwnVersion();
  Facts.EchocasterInstalled = InstalledVersion(u"echocaster.exe");
  Facts.EchopointInstalled = InstalledVersion(u"echopoint.exe");
  Facts.GivenRole = Line.Role;
  const std::vector<TProcess> Processes = RunningProcesses();
  Facts.Echocasters = Pids(Processes, u"echocaster.exe");
  Facts.Echopoints = Pids(Processes, u"echopoint.exe");
  Facts.RemoteSender = MailSlotFinding(u"Cantivo\\RemoteSender");
  Facts.Messages = MailSlotFinding(u"Cantivo\\Messages");
  FindPortHolders(Facts);
  const std::optional<TRole> Role = StatusRole(Facts);
  if (!Role || NeedsEchopoint(*Role)) Facts.FirewallRule = EchopointFirewallRule();
  return Facts;
}

}  // namespace

int RunStatus(const TCommandLine& Line) {
  const TStatusReport Report = StatusReport(Facts(Line));
  for (const std::string& Text : Report.Lines) PrintLine(Text);
  return Report.ExitCode;
}
