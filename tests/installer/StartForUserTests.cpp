// How the setup starts its programs: the decision for each kind of setup process on played
// system calls, and under Wine each way it can take with the real calls.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "installer/StartForUser.h"
#include "support/Exception.h"
#include "support/win/CodePage.h"
#include "tests/helpers/ChildProcess.h"
#include "tests/helpers/TempFolder.h"

namespace {

// The setup process played: what it is, what is within its reach, and the calls made.
class TPlayedCalls : public TStartCalls {
public:
  bool System = false, ConsoleUser = false, IsElevated = false, Shell = false, ShellFails = false;
  std::vector<std::string> Made;

  bool RunsAsSystem() override { return System; }
  bool Elevated() override { return IsElevated; }
  bool StartThroughShell(const std::wstring&) override {
    Made.push_back("shell");
    if (Shell && ShellFails) throw Exception(u"the desktop's shell could not start the program");
    return Shell;
  }
  bool StartAsConsoleUser(const std::wstring&) override {
    Made.push_back("console user");
    return ConsoleUser;
  }
  void StartAsItself(const std::wstring&) override { Made.push_back("itself"); }
};

struct TCase {
  const char* Title;
  bool System, ConsoleUser, Elevated, Shell;
  TStartWay Way;
  std::vector<std::string> Made;
};

// A deployment tool's SYSTEM has no shell of a user in its session: it never tries one.
const TCase Cases[] = {
    {"SYSTEM, a user at the console", true, true, true, false, TStartWay::AsConsoleUser, {"console user"}},
    {"SYSTEM, nobody at the console", true, false, true, false, TStartWay::NotStarted, {"console user"}},
    {"elevated, the shell within reach", false, false, true, true, TStartWay::ThroughShell, {"shell"}},
    {"elevated by another account, no shell", false, false, true, false, TStartWay::NotStarted, {"shell"}},
    {"a plain user, the shell within reach", false, false, false, true, TStartWay::ThroughShell, {"shell"}},
    {"a plain user, no shell", false, false, false, false, TStartWay::AsItself, {"shell", "itself"}},
};

TEST(StartForUser, EachKindOfSetupProcess) {
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Title);
    TPlayedCalls Calls;
    Calls.System = Case.System;
    Calls.ConsoleUser = Case.ConsoleUser;
    Calls.IsElevated = Case.Elevated;
    Calls.Shell = Case.Shell;
    EXPECT_EQ(StartForUser(L"C:\\Program Files\\echocaster\\echopoint.exe", Calls), Case.Way);
    EXPECT_EQ(Calls.Made, Case.Made);
  }
}

TEST(StartForUser, AShellThatFailsToStartItIsAnErrorNotAnotherWay) {
  TPlayedCalls Calls;
  Calls.Shell = Calls.ShellFails = true;
  EXPECT_THROW(StartForUser(L"C:\\x\\echopoint.exe", Calls), Exception);
  EXPECT_EQ(Calls.Made, std::vector<std::string>{"shell"});
}

// Under Wine every way is open to any process (one session, a shell always reachable, the console
// user's token for the asking): each starts the program in its own folder, spaces and all.
TEST(SystemStartCalls, EachWayStartsTheProgramInItsFolder) {
  using TWay = bool (*)(TSystemStartCalls&, const std::wstring&);
  const std::pair<const char*, TWay> Ways[] = {
      {"through the shell", [](TSystemStartCalls& Calls, const std::wstring& Path) { return Calls.StartThroughShell(Path); }},
      {"as the console's user",
       [](TSystemStartCalls& Calls, const std::wstring& Path) { return Calls.StartAsConsoleUser(Path); }},
      {"as itself", [](TSystemStartCalls& Calls, const std::wstring& Path) { return Calls.StartAsItself(Path), true; }},
  };
  for (const auto& [Title, Way] : Ways) {
    SCOPED_TRACE(Title);
    TTempFolder Base;
    const std::u16string Folder = Base / u"Hall Tools";
    ASSERT_TRUE(CreateDirectoryW(Wide(Folder), nullptr));
    ASSERT_TRUE(CopyFileW(Wide(TestProgramPath(u"witness.exe")), Wide(Folder + u"\\witness.exe"), FALSE)) << GetLastError();
    TSystemStartCalls Calls;
    ASSERT_TRUE(Way(Calls, Wide(Folder + u"\\witness.exe")));
    std::optional<std::string> Started;
    for (const ULONGLONG Deadline = GetTickCount64() + 30000; !Started && GetTickCount64() < Deadline; Sleep(100))
      Started = ReadWholeFile(Folder + u"\\started.txt");
    ASSERT_TRUE(Started) << "not started within 30 s";
    EXPECT_EQ(FromWide(reinterpret_cast<const wchar_t*>(Started->data()), Started->size() / 2), Folder);
  }
}

TEST(SystemStartCalls, ATestRunsAsItsUserNotAsSystem) {
  TSystemStartCalls Calls;
  EXPECT_FALSE(Calls.RunsAsSystem());
  EXPECT_NO_THROW(Calls.Elevated());
}

}  // namespace
