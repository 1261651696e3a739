#include "platform/Files.h"
#include "probe/Commands.h"
#include "probe/ExitCode.h"
#include "probe/HallReport.h"
#include "probe/Language.h"
#include "probe/LocalTime.h"
#include "probe/win/Console.h"
#include "probe/win/EchopointBinding.h"
#include "probe/win/HallAsker.h"
#include "probe/win/Installation.h"
#include "probe/win/LocalClock.h"
#include "support/Utf8.h"

namespace {

constexpr unsigned AnswerWaitMs = 2000;

std::vector<std::string> AskedOn(const std::vector<TJoinable>& Adapters) {
  std::vector<std::string> Names;
  for (const TJoinable& Adapter : Adapters) Names.push_back(Adapter.Name + " (" + Adapter.AddressText + ")");
  return Names;
}

std::vector<std::string> OwnAddresses(const std::vector<TAdapter>& Adapters) {
  std::vector<std::string> Own;
  for (const TAdapter& Adapter : Adapters)
    for (const TAdapterAddress& Address : Adapter.Addresses) Own.push_back(Address.Address.Text);
  return Own;
}

// The report of one round, the PCs that answered kept for the next.
THallReport Round(THallAsker& Asker, THallFacts Facts, const std::function<bool()>& Stop) {
  const std::u16string Memory = UserDataFolder() + u"hall.txt";
  Facts.Answers = Asker.AskGroup(AnswerWaitMs, Stop);
  Facts.Heard = Asker.Heard();
  Facts.Now = LocalNow();
  Facts.Remembered = ParseHallMemory(ReadSmallFile(Memory).value_or(""));
  THallReport Report = HallReport(Facts);
  if (!ForceDirectories(UserDataFolder()) || !ReplaceSmallFile(Memory, HallMemoryText(Report.Remembered)))
    Report.Lines.push_back(Say({"(The PCs that answered could not be kept in %1.)",
                                "(Die PCs, die geantwortet haben, lie\303\237en sich nicht in %1 festhalten.)"},
                               {Utf8Encode(Memory)}));
  return Report;
}

}  // namespace

int RunHall(const TCommandLine& Line) {
  const TWinsockSession Winsock;
  const std::vector<TAdapter> All = Adapters(true);
  const std::vector<TJoinable> Joinable = JoinableAdapters(All);
  THallFacts Facts;
  Facts.AskedOn = AskedOn(Joinable);
  Facts.OwnAddresses = OwnAddresses(All);
  if (Joinable.empty()) {
    for (const std::string& Text : HallReport(Facts).Lines) PrintLine(Text);
    return ExitProblem;
  }
  // Where echopoint belongs on this PC, the texts' port stays its own, also while it is not running.
  THallAsker Asker(Joinable, !InstalledVersion(u"echopoint.exe"));
  bool Pressed = false;
  const auto Stop = [&] { return Line.Watch && (Pressed = Pressed || KeyPressed()); };
  int Code = ExitProblem;
  do {
    const THallReport Report = Round(Asker, Facts, Stop);
    if (Pressed) break;
    if (Line.Watch && !ClearConsole()) PrintLine("");
    for (const std::string& Text : Report.Lines) PrintLine(Text);
    if (Line.Watch)
      PrintLine(Say({"%1: asked again every 2 s; press a key to end.",
                     "%1: alle 2 s neu gefragt; zum Beenden eine Taste dr\303\274cken."},
                    {WhenText(LocalNow(), LocalNow())}));
    Code = Report.ExitCode;
  } while (Line.Watch && !Pressed);
  return Code;
}
