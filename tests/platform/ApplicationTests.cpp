#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "support/Exception.h"

namespace {

TEST(Application, TitleIsTheFileNameUpToItsFirstFullStop) {
  struct Case {
    std::u16string Path, Title;
  };
  const Case Cases[] = {
      {u"C:\\Program Files\\echocaster.exe", u"echocaster"},
      {u"C:\\x\\EchoPoint.EXE", u"Echopoint"},
      {u"C:\\x\\ECHO.caster.exe", u"Echo"},
      {u"D:/tools/\u00c4RGER.exe", u"\u00c4rger"},
      {u"noext", u"noext"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ApplicationTitle(C.Path), C.Title);
}

TEST(Application, BoxTextGainsAFullStopAfterCharactersAboveIt) {
  struct Case {
    std::u16string Message, Text;
  };
  const Case Cases[] = {
      {u"Package Size Too Big.", u"Package Size Too Big."},
      {u"Socket Error # 10051\r\nNetwork is unreachable", u"Socket Error # 10051\r\nNetwork is unreachable."},
      {u"Ends with a space ", u"Ends with a space "},
      {u"Ends with a comma,", u"Ends with a comma,"},
      {u"Ends with a slash/", u"Ends with a slash/."},
      {u"Ends with a digit 7", u"Ends with a digit 7."},
      {u"", u""},
  };
  for (const auto& C : Cases) EXPECT_EQ(ExceptionBoxText(Exception(C.Message)), C.Text);
}

TEST(Application, BoxTextOfAForeignException) { EXPECT_EQ(ExceptionBoxText(std::runtime_error("plain")), u"plain."); }

// What a timer sees of this thread's message boxes while the error report shows one. At its
// first tick it reports a second error; from then on it closes every box it finds.
struct TBoxWatch {
  explicit TBoxWatch(TApplication& App) : App(App) {}
  TApplication& App;
  int MostBoxes = 0;
  std::vector<std::wstring> Seen;  // caption, a tab, the text
  bool SecondReported = false;
};
TBoxWatch* Watch = nullptr;

BOOL CALLBACK CollectBox(HWND Wnd, LPARAM Boxes) {
  wchar_t ClassName[16];
  if (IsWindowVisible(Wnd) && GetClassNameW(Wnd, ClassName, 16) && std::wstring(ClassName) == L"#32770")
    reinterpret_cast<std::vector<HWND>*>(Boxes)->push_back(Wnd);
  return TRUE;
}

std::wstring TextOf(HWND Wnd) {
  wchar_t Text[256] = {};
  GetWindowTextW(Wnd, Text, 256);
  return Text;
}

void CALLBACK WatchBoxes(HWND, UINT, UINT_PTR, DWORD) {
  std::vector<HWND> Boxes;
  EnumThreadWindows(GetCurrentThreadId(), &CollectBox, reinterpret_cast<LPARAM>(&Boxes));
  Watch->MostBoxes = std::max(Watch->MostBoxes, static_cast<int>(Boxes.size()));
  for (HWND Box : Boxes) {
    const std::wstring Entry = TextOf(Box) + L"\t" + TextOf(GetDlgItem(Box, 0xFFFF));
    if (std::find(Watch->Seen.begin(), Watch->Seen.end(), Entry) == Watch->Seen.end()) Watch->Seen.push_back(Entry);
  }
  if (Boxes.empty()) return;
  if (!Watch->SecondReported) {
    Watch->SecondReported = true;
    Watch->App.ShowException(Exception(u"second"));
    return;
  }
  for (HWND Box : Boxes) PostMessageW(Box, WM_COMMAND, IDOK, 0);
}

TEST(Application, AnErrorWhileTheBoxIsOpenOpensNoSecondBox) {
  TApplication App;
  MSG Quit;  // a quit request left by an earlier test would end the box at once
  while (PeekMessageW(&Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  TBoxWatch State(App);
  Watch = &State;
  const UINT_PTR Timer = SetTimer(nullptr, 0, 200, &WatchBoxes);
  App.ShowException(Exception(u"first"));
  State.SecondReported = false;
  App.ShowException(Exception(u"third"));
  KillTimer(nullptr, Timer);
  Watch = nullptr;

  const std::wstring Title(App.Title().begin(), App.Title().end());
  EXPECT_EQ(State.MostBoxes, 1);
  EXPECT_EQ(State.Seen, (std::vector<std::wstring>{Title + L"\tfirst.", Title + L"\tthird."}));
}

void CALLBACK CloseBoxes(HWND, UINT, UINT_PTR, DWORD) {
  std::vector<HWND> Boxes;
  EnumThreadWindows(GetCurrentThreadId(), &CollectBox, reinterpret_cast<LPARAM>(&Boxes));
  Watch->MostBoxes = std::max(Watch->MostBoxes, static_cast<int>(Boxes.size()));
  for (HWND Box : Boxes) PostMessageW(Box, WM_COMMAND, IDOK, 0);
}

// A box would hold the session's end until someone closes it (Windows shows that the program
// prevents the shutdown, and ends it).
TEST(Application, AnErrorAtTheSessionsEndOpensNoBoxAndTheEndGoesOn) {
  TApplication App;
  TBoxWatch State(App);
  Watch = &State;
  const UINT_PTR Timer = SetTimer(nullptr, 0, 200, &CloseBoxes);
  bool Ended = false;
  App.OnEnd = [&] {
    Ended = true;
    throw Exception(u"the save failed");
  };
  App.EndSession();
  App.ShowException(Exception(u"later"));
  KillTimer(nullptr, Timer);
  Watch = nullptr;
  EXPECT_TRUE(Ended);
  EXPECT_EQ(State.MostBoxes, 0);
  EXPECT_TRUE(App.Terminated());
  MSG Quit;
  while (PeekMessageW(&Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

// The session's end can come while a program's forms are still being made (a message sent to
// the first while the next is made). Windows may end the process once the end returns, so the
// end's step runs then and there; the form under construction is not released under it, and
// the loop never starts.
TEST(Application, AnEndOfTheSessionWhileTheFormsAreMadeRunsTheEndStepAtOnce) {
  std::vector<std::string> Steps;
  const int Code = RunProgram(
      [&] {
        Application->EndSession();
        Steps.push_back(Application->EndingSession() ? "forms made after the end" : "the end did not begin");
      },
      [&] { Steps.push_back("end step"); });
  EXPECT_EQ(Code, 0);
  EXPECT_EQ(Steps, (std::vector<std::string>{"end step", "forms made after the end"}));
}

}  // namespace
