/*
 * Tests of the order in which forms and the application come to an end. The test form's hooks, the
 * destructors of its parts and OnEnd each append a line to the shared Trail, and the tests compare
 * the whole trail, so a step that is missing, doubled or out of order fails. An ordinary end frees
 * a form's components together with the form; a session's end puts the freeing off until after the
 * loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Form.h"

namespace {

// Shared by all tests here, so the fixture clears it before each one.
std::vector<std::string> Trail;

struct TPart {
  explicit TPart(std::string Name) : Name(std::move(Name)) {}
  ~TPart() { Trail.push_back("free " + Name); }
  std::string Name;
};

class TTestForm : public TForm {
public:
  explicit TTestForm(std::string Name) : TForm({.ClassName = L"TTestForm"}), FName(std::move(Name)) {
    // The form owns its parts in this order; releasing them must free .second before .first.
    Own(std::make_unique<TPart>(FName + ".first"));
    Own(std::make_unique<TPart>(FName + ".second"));
  }

  void EndModal() override { Trail.push_back("EndModal " + FName); }

protected:
  void FormDestroy() override { Trail.push_back("FormDestroy " + FName); }

private:
  std::string FName;
};

class Forms : public testing::Test {
protected:
  void SetUp() override { Trail.clear(); }
};

TEST_F(Forms, ReleaseRunsFormDestroyThenFreesComponentsLastCreatedFirstOnce) {
  TTestForm Form("a");
  Form.ReleaseComponents();
  // The second call must add nothing to the trail: FormDestroy and the frees happen once.
  Form.ReleaseComponents();
  EXPECT_TRUE(Form.Released());
  EXPECT_EQ(Trail, (std::vector<std::string>{"FormDestroy a", "free a.second", "free a.first"}));
}

TEST_F(Forms, ProgramEndFreesTheLastFormFirstThenRunsOnEnd) {
  {
    // App is gone before the trail is compared, so anything its destructor repeated would show up
    // as well.
    TApplication App;
    App.CreateForm<TTestForm>("main");
    App.CreateForm<TTestForm>("dialog");
    App.OnEnd = [] { Trail.push_back("end"); };
    App.Finish();
  }
  EXPECT_EQ(Trail, (std::vector<std::string>{"FormDestroy dialog", "free dialog.second", "free dialog.first",
                                             "FormDestroy main", "free main.second", "free main.first", "end"}));
}

// The session's end may come inside a wait of a component's own code (a receiver waiting for
// its old listener): the components go only after the loop, when nothing of theirs runs.
TEST_F(Forms, SessionEndEndsModalLoopsReleasesTheFormsAndRunsOnEndAtOnceComponentsGoAfterTheLoop) {
  TApplication App;
  App.CreateForm<TTestForm>("main");
  App.CreateForm<TTestForm>("dialog");
  App.OnEnd = [] { Trail.push_back("end"); };
  App.EndSession();
  EXPECT_TRUE(App.Terminated());
  EXPECT_TRUE(App.EndingSession());
  EXPECT_EQ(Trail, (std::vector<std::string>{"EndModal dialog", "EndModal main", "FormDestroy dialog",
                                             "FormDestroy main", "end"}));
  // A second session end, the loop and the program's end follow. Together they may add the four
  // frees only: no second EndModal, FormDestroy or "end".
  App.EndSession();
  App.Run();
  App.Finish();
  EXPECT_EQ(Trail, (std::vector<std::string>{"EndModal dialog", "EndModal main", "FormDestroy dialog",
                                             "FormDestroy main", "end", "free dialog.second", "free dialog.first",
                                             "free main.second", "free main.first"}))
      << "the session's end or the program's end ran twice";
}

// A WM_QUIT waiting in the queue would close a box that OnEnd shows at once.
TEST_F(Forms, NoQuitWaitsWhileOnEndRuns) {
  for (const bool BySession : {false, true}) {
    TApplication App;
    App.CreateForm<TTestForm>("main");
    // Starts as true, so an OnEnd that never runs fails the test too.
    bool QuitWaiting = true;
    App.OnEnd = [&] {
      MSG Msg;
      // PM_NOREMOVE only looks: a quit message found here stays in the queue.
      QuitWaiting = PeekMessageW(&Msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
    };
    if (BySession) {
      App.EndSession();
    } else {
      App.Terminate();
    }
    App.Run();
    App.Finish();
    EXPECT_FALSE(QuitWaiting) << (BySession ? "session end" : "Terminate");
  }
}

}  // namespace
