#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/DebugTrail.h"
#include "platform/Files.h"
#include "platform/TextProperties.h"
#include "resources/SenderCaptions.h"
#include "sender/CVRConfig.h"
#include "sender/dl_Settings.h"
#include "support/Utf8.h"
#include "support/win/CodePage.h"
#include "support/win/DUtilWin.h"
#include "tests/helpers/InLoop.h"

namespace {

struct TStored {
  bool Filter_Message;
  bool Filter_CVAction_Presenter_SetPage;
  std::u16string Host;

  static TStored Of(const TSettings& S) {
    return {S.Filter_Message(), S.Filter_CVAction_Presenter_SetPage(), S.Host()};
  }
  bool operator==(const TStored&) const = default;
};

void PrintTo(const TStored& S, std::ostream* Out) {
  *Out << S.Filter_Message << ", " << S.Filter_CVAction_Presenter_SetPage << ", " << S.Host.size() << " units";
}

// A top-level window of the test's own, visible or not.
struct TOtherWindow {
  explicit TOtherWindow(bool Visible)
      : Handle(CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | (Visible ? WS_VISIBLE : 0), 0, 0, 50, 50, nullptr,
                               nullptr, nullptr, nullptr)) {}
  ~TOtherWindow() { DestroyWindow(Handle); }
  HWND Handle;
};

class SettingsDialog : public testing::Test {
protected:
  // Switches true and false, a host name that must come back exactly.
  const TStored Stored = {true, false, u" host \u00e4'\t "};

  void SetUp() override {
    Settings = std::make_unique<TSettings>();
    Settings->SetFilter_Message(Stored.Filter_Message);
    Settings->SetFilter_CVAction_Presenter_SetPage(Stored.Filter_CVAction_Presenter_SetPage);
    Settings->SetHost(Stored.Host);
  }
  void TearDown() override { Settings.reset(); }

  // Every control set the other way round, behind the user's back: disabled and hidden
  // controls cannot be changed otherwise.
  void ChangeControls() {
    Dialog.cbFilter_Message->SetChecked(!Stored.Filter_Message);
    Dialog.cbFilter_CVAction_Presenter_SetPage->SetChecked(!Stored.Filter_CVAction_Presenter_SetPage);
    Dialog.edHost->SetText(u"changed");
  }
  TStored Changed() const { return {!Stored.Filter_Message, !Stored.Filter_CVAction_Presenter_SetPage, u"changed"}; }

  TTranslationDispatcher Dispatcher;
  TdlSettings Dialog{Dispatcher};
  TInLoop InLoop{Dialog};
};

TEST_F(SettingsDialog, ShowsTheStoredValuesWithTheFocusOnCancel) {
  InLoop
      .Then([&] {
        EXPECT_TRUE(IsWindowVisible(Dialog.Handle()));
        EXPECT_TRUE(Dialog.cbFilter_Message->Checked());
        EXPECT_FALSE(Dialog.cbFilter_CVAction_Presenter_SetPage->Checked());
        EXPECT_EQ(Dialog.edHost->Text(), Stored.Host);
        EXPECT_FALSE(Dialog.cbFilter_Message->Enabled());
        EXPECT_FALSE(Dialog.cbFilter_CVAction_Presenter_SetPage->Enabled());
        EXPECT_FALSE(Dialog.TntGroupBox1->Visible());
        EXPECT_EQ(GetFocus(), Dialog.BitBtn2->Handle());
      })
      .Then([] { PressKey(VK_ESCAPE); })
      .Post();
  EXPECT_EQ(Dialog.ShowModal(), mrCancel);
  EXPECT_FALSE(IsWindowVisible(Dialog.Handle()));
}

TEST_F(SettingsDialog, OnlyOkStoresTheControls) {
  struct TCase {
    const char* Name;
    std::vector<std::function<void(TdlSettings&)>> Close;
    int Result;
  };
  const TCase Cases[] = {
      {"Enter right after opening", {[](TdlSettings&) { PressKey(VK_RETURN); }}, mrCancel},
      {"Escape", {[](TdlSettings&) { PressKey(VK_ESCAPE); }}, mrCancel},
      {"title bar's close button",
       {[](TdlSettings& D) { PostMessageW(D.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
       mrCancel},
      {"Cancel clicked", {[](TdlSettings& D) { PostMessageW(D.BitBtn2->Handle(), BM_CLICK, 0, 0); }}, mrCancel},
      {"OK clicked", {[](TdlSettings& D) { PostMessageW(D.BitBtn1->Handle(), BM_CLICK, 0, 0); }}, mrOk},
      {"Tab to OK, then Enter",
       {[](TdlSettings&) { PressKey(VK_TAB); },
        [](TdlSettings& D) {
          EXPECT_EQ(GetFocus(), D.BitBtn1->Handle());
          PressKey(VK_RETURN);
        }},
       mrOk},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetUp();
    TInLoop Steps(Dialog);
    Steps.Then([&] { ChangeControls(); });
    for (const auto& Step : C.Close) Steps.Then([&] { Step(Dialog); });
    Steps.Post();
    EXPECT_EQ(Dialog.ShowModal(), C.Result);
    EXPECT_EQ(TStored::Of(*Settings), C.Result == mrOk ? Changed() : Stored);
  }
}

TEST_F(SettingsDialog, OkWithTheControlsAsShownLeavesTheSettingsAsTheyWere) {
  InLoop.Then([&] { PostMessageW(Dialog.BitBtn1->Handle(), BM_CLICK, 0, 0); }).Post();
  EXPECT_EQ(Dialog.ShowModal(), mrOk);
  EXPECT_EQ(TStored::Of(*Settings), Stored);
}

TEST_F(SettingsDialog, EachShowRefillsTheControls) {
  InLoop.Then([&] { ChangeControls(); }).Then([] { PressKey(VK_ESCAPE); }).Post();
  Dialog.ShowModal();
  TInLoop Again(Dialog);
  Again
      .Then([&] {
        EXPECT_EQ(Dialog.edHost->Text(), Stored.Host);
        EXPECT_EQ(Dialog.cbFilter_Message->Checked(), Stored.Filter_Message);
      })
      .Then([] { PressKey(VK_ESCAPE); })
      .Post();
  Dialog.ShowModal();
}

TEST_F(SettingsDialog, ASecondRequestWhileShownBringsItToTheFrontAndDoesNothingElse) {
  TOtherWindow Other(true);
  InLoop
      .Then([&] {
        Dialog.edHost->SetText(u"typed");
        SetForegroundWindow(Other.Handle);
        ASSERT_EQ(GetForegroundWindow(), Other.Handle);
        EXPECT_EQ(Dialog.ShowModal(), mrNone);
        EXPECT_EQ(GetForegroundWindow(), Dialog.Handle());
        EXPECT_TRUE(Dialog.Modal());
        EXPECT_EQ(Dialog.edHost->Text(), u"typed") << "the controls were refilled";
        EXPECT_EQ(FindWindowExW(nullptr, Dialog.Handle(), TdlSettings::ClassName, nullptr), nullptr);
      })
      .Then([] { PressKey(VK_ESCAPE); })
      .Post();
  EXPECT_EQ(Dialog.ShowModal(), mrCancel);
}

TEST_F(SettingsDialog, OtherVisibleWindowsAreDisabledWhileItIsShown) {
  TOtherWindow Visible(true), Hidden(false);
  InLoop
      .Then([&] {
        EXPECT_FALSE(IsWindowEnabled(Visible.Handle));
        EXPECT_TRUE(IsWindowEnabled(Hidden.Handle)) << "a hidden main form must keep its tray icon usable";
        EXPECT_TRUE(IsWindowEnabled(Dialog.Handle()));
      })
      .Then([] { PressKey(VK_ESCAPE); })
      .Post();
  Dialog.ShowModal();
  EXPECT_TRUE(IsWindowEnabled(Visible.Handle));
}

// Every caption of the table, read from the windows that show them.
std::vector<std::u16string> Captions(const TdlSettings& Dialog) {
  std::vector<std::u16string> Shown;
  for (const TTranslationRow& Row : SettingsDialogCaptions)
    Shown.push_back(WindowCaption(Dialog.CaptionWindow(Utf8Encode(Row.Component))).Get());
  return Shown;
}

std::vector<std::u16string> Column(TLanguage Language) {
  std::vector<std::u16string> Texts;
  for (const TTranslationRow& Row : SettingsDialogCaptions) Texts.emplace_back(Row.Text.In(Language));
  return Texts;
}

TEST_F(SettingsDialog, CaptionsFollowTheDispatchersLanguage) {
  EXPECT_EQ(Captions(Dialog), Column(TLanguage::German));
  Dispatcher.SetActiveLanguage(TLanguage::English);
  EXPECT_EQ(Captions(Dialog), Column(TLanguage::English));
  EXPECT_EQ(WindowCaption(Dialog.cbFilter_Message->Handle()).Get(), u"Message to congregation");
  TdlSettings Later(Dispatcher);
  EXPECT_EQ(Captions(Later), Column(TLanguage::English));
}

// The debug trail's lines while it lives.
class TTrailLines {
public:
  TTrailLines() : FBefore(SetDebugTrailSink([this](const std::u16string& Line) { Lines.push_back(Line); })) {}
  ~TTrailLines() { SetDebugTrailSink(FBefore); }
  std::vector<std::u16string> Lines;

private:
  TDebugTrailSink FBefore;
};

// The program's start step with a settings file of each kind: what it loads, and the debug trail
// line it leaves where the load fails (the program goes on with what was applied before: a text
// form is read whole before anything is applied).
TEST(SettingsStart, ALoadThatFailsLeavesOneTrailLine) {
  const struct {
    const char* Name;
    std::string File;  // empty: no file
    bool Filter_Message;
    bool Trail;
  } Cases[] = {
      {"no file", "", true, false},
      {"a valid file", "object Settings: TSettings\r\n  Filter_Message = False\r\nend\r\n", false, false},
      {"a syntax error after a valid entry",
       "object Settings: TSettings\r\n  Filter_Message = False\r\n  Host 'h'\r\nend\r\n", true, true},
  };
  const std::u16string Folder = GetLocalAppDataFolder() + u"Cantivo\\Remote Sender\\";
  const std::u16string File = Folder + u"RemoteSender.cfg";
  ASSERT_FALSE(FileExists(File)) << "the test's prefix holds a settings file already";
  TTrailLines Trail;
  auto& Lines = Trail.Lines;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Lines.clear();
    if (!Case.File.empty()) {
      ASSERT_TRUE(ForceDirectories(Folder));
      const HANDLE Out = CreateFileW(Wide(File), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      ASSERT_NE(Out, INVALID_HANDLE_VALUE);
      DWORD Written = 0;
      WriteFile(Out, Case.File.data(), static_cast<DWORD>(Case.File.size()), &Written, nullptr);
      CloseHandle(Out);
    }
    InitializeSettings();
    EXPECT_EQ(Settings->Filter_Message(), Case.Filter_Message);
    Settings.reset();
    DeleteFileW(Wide(File));
    if (Case.Trail) {
      ASSERT_EQ(Lines.size(), 1u);
      EXPECT_EQ(Lines[0].rfind(u"InitializeSettings: ", 0), 0u) << Utf8Encode(Lines[0]);
      EXPECT_GT(Lines[0].size(), std::u16string_view(u"InitializeSettings: ").size());
    } else {
      EXPECT_EQ(Lines.size(), 0u);
    }
  }
}

}  // namespace
