#include "platform/Files.h"
#include "probe/Commands.h"
#include "probe/ExitCode.h"
#include "probe/Language.h"
#include "probe/TrailTail.h"
#include "probe/win/Console.h"
#include "support/Utf8.h"

int RunLog(const TCommandLine& Line) {
  const std::u16string Folder = UserDataFolder();
  std::vector<std::string> Files;
  for (const char16_t* Name : {u"echopoint.1.log", u"echopoint.log", u"echocaster.1.log", u"echocaster.log"})
    if (std::optional<std::string> Data = ReadSmallFile(Folder + Name)) Files.push_back(std::move(*Data));
  const std::vector<std::string> Tail = TrailTail(Files, static_cast<std::size_t>(Line.Lines));
  if (Tail.empty()) {
    PrintLine(Say({"Nothing noted yet in %1.", "In %1 ist noch nichts notiert."}, {Utf8Encode(Folder)}));
    return ExitProblem;
  }
  for (const std::string& Text : Tail) PrintLine(Text);
  return ExitOk;
}
