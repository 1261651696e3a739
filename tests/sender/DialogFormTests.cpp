#include <gtest/gtest.h>

#include <string>

#include "platform/Application.h"
#include "sender/CVRConfig.h"
#include "sender/dl_Settings.h"
#include "support/win/CodePage.h"
#include "tests/helpers/InLoop.h"

// The settings dialog as a form shown modally: its band, its layout at each dpi, its captions by
// name, and its release at the session's end.
namespace {

RECT RectInParent(HWND Wnd) {
  RECT Rect;
  GetWindowRect(Wnd, &Rect);
  MapWindowPoints(nullptr, GetParent(Wnd), reinterpret_cast<POINT*>(&Rect), 2);
  return Rect;
}

std::u16string WindowCaption(HWND Wnd) {
  wchar_t Text[256];
  const int Length = GetWindowTextW(Wnd, Text, 256);
  return FromWide(Text, static_cast<std::size_t>(Length));
}

LONG FontHeight(HWND Wnd) {
  LOGFONTW Font = {};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Wnd, WM_GETFONT, 0, 0)), sizeof(Font), &Font);
  return Font.lfHeight;
}

class DialogForm : public testing::Test {
protected:
  void SetUp() override { Settings = std::make_unique<TSettings>(); }
  void TearDown() override { Settings.reset(); }

  TTranslationDispatcher Dispatcher;
  TdlSettings Dialog{Dispatcher};
  TInLoop InLoop{Dialog};
};

TEST_F(DialogForm, TheBandStays41HighAtTheBottomWithTheButtonsInside) {
  TCCVistaDialogBottomPanel& Band = *Dialog.CCVistaDialogBottomPanel1;
  const TBounds Aligned = Band.Bounds();
  EXPECT_EQ(Aligned.Left, 0);
  EXPECT_EQ(Aligned.Top, 166);
  EXPECT_EQ(Aligned.Width, 297);
  EXPECT_EQ(Aligned.Height, 41);
  Band.SetBounds({0, 100, 297, 107});
  EXPECT_EQ(Band.Bounds().Height, 41);
  Band.SetBounds(Aligned);
  for (const TButton* Button : {Dialog.BitBtn1, Dialog.BitBtn2}) {
    EXPECT_EQ(Button->Bounds().Top - Aligned.Top, 8);
    EXPECT_EQ(Aligned.Top + Aligned.Height - (Button->Bounds().Top + Button->Bounds().Height), 8);
  }
}

TEST_F(DialogForm, LayoutAndFontFollowTheMonitorsDpi) {
  struct TCase {
    UINT Dpi;
    SIZE Client;
    RECT Ok, Band;
    LONG FontHeight;
  };
  const TCase Cases[] = {
      {144, {446, 311}, {134, 261, 280, 299}, {0, 249, 446, 311}, -16},
      {120, {371, 259}, {111, 218, 232, 249}, {0, 208, 371, 259}, -13},
      {96, {297, 207}, {89, 174, 186, 199}, {0, 166, 297, 207}, -11},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Dpi);
    RECT Suggested = {10, 20, 1000, 1000};
    SendMessageW(Dialog.Handle(), WM_DPICHANGED, MAKEWPARAM(C.Dpi, C.Dpi), reinterpret_cast<LPARAM>(&Suggested));
    RECT Client;
    GetClientRect(Dialog.Handle(), &Client);
    EXPECT_EQ(Client.right, C.Client.cx);
    EXPECT_EQ(Client.bottom, C.Client.cy);
    const RECT Ok = RectInParent(Dialog.BitBtn1->Handle());
    EXPECT_TRUE(EqualRect(&Ok, &C.Ok));
    EXPECT_TRUE(EqualRect(&Dialog.CCVistaDialogBottomPanel1->PixelRect(), &C.Band));
    EXPECT_EQ(FontHeight(Dialog.cbFilter_Message->Handle()), C.FontHeight);
    RECT Window;
    GetWindowRect(Dialog.Handle(), &Window);
    EXPECT_EQ(Window.left, Suggested.left);
    EXPECT_EQ(Window.top, Suggested.top);
  }
}

TEST_F(DialogForm, CaptionsAreSetByTheNamesOfTheTranslationTable) {
  const char* Named[] = {"GroupBox1",    "cbFilter_Message", "cbFilter_CVAction_Presenter_SetPage",
                         "TntGroupBox1", "TntLabel1",        "BitBtn2",
                         "BitBtn1"};
  for (const char* Name : Named) {
    SCOPED_TRACE(Name);
    const std::u16string Text = u"\u00dcbersetzt " + std::u16string(Name, Name + std::char_traits<char>::length(Name));
    ASSERT_TRUE(Dialog.SetCaption(Name, Text));
    EXPECT_EQ(Dialog.CaptionWindow(Name), static_cast<TChildControl*>(Dialog.FindControl(Name))->Handle());
    EXPECT_EQ(WindowCaption(Dialog.CaptionWindow(Name)), Text);
  }
  EXPECT_TRUE(Dialog.SetCaption("TdlSettings", u"Remote Sender Options"));
  EXPECT_EQ(WindowCaption(Dialog.Handle()), u"Remote Sender Options");
  EXPECT_EQ(Dialog.CaptionWindow("TdlSettings"), Dialog.Handle());
  EXPECT_FALSE(Dialog.SetCaption("CCVistaDialogBottomPanel1", u"x")) << "the band has no caption";
  EXPECT_FALSE(Dialog.SetCaption("Unknown1", u"x"));
}

// A dialog that notes what it looked like when it was released.
class TReleasedDialog : public TdlSettings {
public:
  using TdlSettings::TdlSettings;
  bool VisibleAtRelease = true;
  bool ModalAtRelease = true;

protected:
  void FormDestroy() override {
    VisibleAtRelease = IsWindowVisible(Handle()) != FALSE;
    ModalAtRelease = Application->ModalWindow() != nullptr;
  }
};

void DropQuit() {
  MSG Quit;
  while (PeekMessageW(&Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

TEST_F(DialogForm, TheSessionsEndEndsTheLoopAndHidesTheFormBeforeAnythingIsReleased) {
  {
    TApplication App;
    auto& Shown = App.CreateForm<TReleasedDialog>(Dispatcher);
    App.OnEnd = [] { Settings.reset(); };  // as the program's end step does
    TInLoop Steps(Shown);
    Steps.Then([&] { App.EndSession(); }).Post();
    EXPECT_EQ(Shown.ShowModal(), mrCancel);
    EXPECT_FALSE(Shown.VisibleAtRelease);
    EXPECT_FALSE(Shown.ModalAtRelease);
    EXPECT_FALSE(IsWindowVisible(Shown.Handle()));
    // What may still arrive once it is released: a queued request to show it (Settings is gone
    // by now), a repaint, a click on OK, a close.
    Shown.ReleaseComponents();
    EXPECT_EQ(Shown.ShowModal(), mrCancel);
    EXPECT_FALSE(IsWindowVisible(Shown.Handle()));
    RedrawWindow(Shown.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    SendMessageW(Shown.Handle(), WM_PRINTCLIENT, 0, 0);
    SendMessageW(Shown.Handle(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    SendMessageW(Shown.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(Settings, nullptr);
  }
  DropQuit();
  Settings = std::make_unique<TSettings>();
}

}  // namespace
