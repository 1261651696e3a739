#include <windows.h>

#include "platform/MailSlot.h"
#include "platform/SystemError.h"
#include "probe/Commands.h"
#include "probe/StatusReport.h"
#include "probe/win/Console.h"
#include "probe/win/EchopointBinding.h"
#include "probe/win/FirewallRule.h"
#include "probe/win/HallAsker.h"
#include "probe/win/Installation.h"
#include "probe/win/LocalClock.h"
#include "probe/win/Processes.h"
#include "support/Utf8.h"
#include "transport/MulticastEndpoint.h"
#include "transport/win/ListenSetting.h"

namespace {

constexpr unsigned AnswerMs = 1500;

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

// Where the running echopoint hears a question: its socket's address; where the system shows
// none (Wine binds to the adapter), the address echopoint chooses; else this PC's own loopback,
// which a socket bound to any address hears.
in_addr EchopointAddress(const TStatusFacts& Facts) {
  for (const TPortHolder& Holder : Facts.PortHolders.value_or(std::vector<TPortHolder>{}))
    if (IsProgram(Holder.Process, u"echopoint.exe") && Holder.Address != "0.0.0.0")
      return ParseAddress(Holder.Address.c_str());
  const TEchopointBinding Binding = EchopointBinding();
  if (Binding.Adapter) return Binding.Adapters[*Binding.Adapter].Addresses[*Binding.Address].Address.IPv4;
  return ParseAddress("127.0.0.1");
}

// The running echopoint's answer, and the other PCs' at the same time, which tell whether texts
// come at all. An error leaves no answer: what it hears cannot be told then.
void AskEchopoint(TStatusFacts& Facts) {
  if (Facts.Echopoints.empty()) return;
  Facts.Hearing.Asked = true;
  try {
    const TWinsockSession Winsock;
    THallAsker Asker(JoinableAdapters(Adapters(true)), false);
    Facts.Hearing.Answer = Asker.AskAt(EchopointAddress(Facts), AnswerMs);
    if (!Facts.Hearing.Answer) return;
    for (THallPC& PC : Asker.AskGroup(AnswerMs, [] { return false; }))
      if (!SameComputer(PC.Answer.ComputerName, Facts.Hearing.Answer->Answer.ComputerName))
        Facts.Hearing.Others.push_back(std::move(PC));
  } catch (const Exception&) {
  }
}

TStatusFacts Facts(const TCommandLine& Line) {
  TStatusFacts Facts;
  Facts.Now = LocalNow();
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
  const std::u16string Listen = ReadListenValue();
  Facts.ListenSetting = Utf8Encode(Listen);
  Facts.ListenSettingValid = TListenSetting::Parse(Listen).has_value();
  AskEchopoint(Facts);
  const std::optional<TRole> Role = StatusRole(Facts);
  if (!Role || NeedsEchopoint(*Role)) Facts.FirewallRule = FirewallRules(u"echopoint");
  Facts.ProbeRule = FirewallRules(u"echoprobe");
  return Facts;
}

}  // namespace

int RunStatus(const TCommandLine& Line) {
  const TStatusReport Report = StatusReport(Facts(Line));
  for (const std::string& Text : Report.Lines) PrintLine(Text);
  return Report.ExitCode;
}
