/*
 * Tests of the modal loop of a form, of the error box shown over it and of the small icons.
 * ShowModal returns only when its loop ends, so what should happen inside is queued beforehand
 * through TInLoop and posted; the steps then run from the loop itself. The error box has a loop of
 * its own, and there a timer looks at the box and closes it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/ErrorReport.h"
#include "platform/Icons.h"
#include "platform/ModalForm.h"
#include "platform/StdControls.h"
#include "resources/SenderResources.h"
#include "support/Exception.h"
#include "tests/helpers/InLoop.h"

namespace {

// A form shown modally as a program's dialog is: a switch, OK and Cancel.
class TTestDialog : public TModalForm {
public:
  // Both buttons carry a modal result; Escape reaches btnCancel through its Cancel flag, which is
  // how several tests end the loop with mrCancel.
  TTestDialog()
      : TModalForm({.ClassName = L"TTestDialog", .Name = "TTestDialog", .Caption = u"Test", .ClientSize = {200, 90}}) {
    Add<TCheckBox>("cbSwitch", nullptr,
                   TChildControl::TParams{.Bounds = {8, 8, 180, 17}, .TabOrder = 0, .Caption = u"Switch"});
    Add<TButton>("btnOk", nullptr, TChildControl::TParams{.Bounds = {8, 50, 80, 25}, .TabOrder = 1, .Caption = u"OK"},
                 TButton::TButtonParams{.ModalResult = mrOk, .Default = true});
    Add<TButton>("btnCancel", nullptr,
                 TChildControl::TParams{.Bounds = {100, 50, 80, 25}, .TabOrder = 2, .Caption = u"Cancel"},
                 TButton::TButtonParams{.ModalResult = mrCancel, .Cancel = true});
    Loaded();
  }
};

class ModalForm : public testing::Test {
protected:
  TTestDialog Dialog;
  // Declared after Dialog because it is built from it: members are constructed in the order of
  // their declaration.
  TInLoop InLoop{Dialog};
};

TEST_F(ModalForm, TheApplicationEndingEndsTheLoopWithCancelAndTheMainLoopStillEnds) {
  {
    // App lives only in this block; the WM_QUIT checked below belongs to the thread's queue and
    // outlasts it.
    TApplication App;
    InLoop.Then([&] { App.Terminate(); }).Post();
    EXPECT_EQ(Dialog.ShowModal(), mrCancel);
  }
  MSG Msg;
  EXPECT_TRUE(PeekMessageW(&Msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the main loop would not end";
}

TEST_F(ModalForm, AQuitMessageEndsTheLoopWithCancelAndIsPostedAgain) {
  InLoop.Then([] { PostQuitMessage(7); }).Post();
  EXPECT_EQ(Dialog.ShowModal(), mrCancel);
  MSG Msg;
  // Taken out of the queue, or it would end the loop of a later test. The exit code 7 must have
  // survived being posted again.
  ASSERT_TRUE(PeekMessageW(&Msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(Msg.wParam, 7u);
}

TEST_F(ModalForm, NoSecondLoopOnAFormShownModally) {
  // The inner call must throw while the first loop runs on; the Escape in the next step shows that
  // this loop still handles keys.
  InLoop.Then([&] { EXPECT_THROW(Dialog.ShowModal(), Exception); }).Then([] { PressKey(VK_ESCAPE); }).Post();
  EXPECT_EQ(Dialog.ShowModal(), mrCancel);
}

// An error that is not reported where it arose leaves the loop: the form is hidden and can be
// shown again.
TEST_F(ModalForm, ALoopLeftByAnExceptionLeavesTheFormHiddenAndReady) {
  // The bare throw passes on the exception being handled, so it leaves the loop and comes out of
  // ShowModal.
  const TErrorReport Before = SetErrorReport([](const std::exception&) { throw; });
  InLoop.Then([] { throw Exception(u"inside the loop"); }).Post();
  EXPECT_THROW(Dialog.ShowModal(), Exception);
  SetErrorReport(Before);
  EXPECT_FALSE(Dialog.Modal());
  EXPECT_FALSE(IsWindowVisible(Dialog.Handle()));
  TInLoop Again(Dialog);
  Again.Then([] { PressKey(VK_ESCAPE); }).Post();
  EXPECT_EQ(Dialog.ShowModal(), mrCancel);
}

// What a timer sees of the error box: its owner, and whether the form was enabled meanwhile.
struct TBoxSeen {
  bool Found = false;
  HWND Owner = nullptr;
  bool FormEnabled = true;
  // Set by the test before the box opens; the other fields are filled in by NoteBox.
  HWND Form = nullptr;
} BoxSeen;

// Called for each top-level window of the thread. #32770 is the window class of Windows dialogs,
// message boxes among them; other windows are passed over.
BOOL CALLBACK NoteBox(HWND Wnd, LPARAM) {
  wchar_t ClassName[16];
  if (!IsWindowVisible(Wnd) || !GetClassNameW(Wnd, ClassName, 16) || std::wstring(ClassName) != L"#32770") return TRUE;
  // The right side is complete before the assignment, so Form is read from the old value and kept.
  BoxSeen = {true, GetWindow(Wnd, GW_OWNER), IsWindowEnabled(BoxSeen.Form) != FALSE, BoxSeen.Form};
  // Posted and not sent, so the box handles it in its own loop after this callback has returned.
  PostMessageW(Wnd, WM_COMMAND, IDOK, 0);
  return TRUE;
}

void CALLBACK CloseBox(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), &NoteBox, 0); }

TEST_F(ModalForm, AnErrorBoxIsOwnedByTheFormShownModally) {
  TApplication App;
  auto& Shown = App.CreateForm<TTestDialog>();
  const UINT_PTR Timer = SetTimer(nullptr, 0, 200, &CloseBox);
  struct TCase {
    bool Modal;
    HWND Owner;
    bool FormEnabled;
  };
  // Shown modally, the form owns the box and is disabled while it is open. Hidden, it must not be
  // the owner, and it stays enabled.
  for (const TCase& Case : {TCase{true, Shown.Handle(), false}, TCase{false, nullptr, true}}) {
    SCOPED_TRACE(Case.Modal ? "shown modally" : "hidden");
    BoxSeen = {};
    BoxSeen.Form = Shown.Handle();
    if (Case.Modal) {
      TInLoop Steps(Shown);
      Steps.Then([&] { App.ShowException(Exception(u"failed")); }).Then([] { PressKey(VK_ESCAPE); }).Post();
      EXPECT_EQ(Shown.ShowModal(), mrCancel) << "the dialog's keys work after the box";
    } else {
      App.ShowException(Exception(u"failed"));
    }
    EXPECT_TRUE(BoxSeen.Found);
    EXPECT_EQ(BoxSeen.Owner, Case.Owner);
    EXPECT_EQ(BoxSeen.FormEnabled, Case.FormEnabled);
  }
  KillTimer(nullptr, Timer);
}

TEST(Icons, SmallIconsComeAtTheSizeTheDpiAsksFor) {
  struct TCase {
    UINT Dpi;
    LONG Size;
  };
  // The sizes are 16 pixels scaled by Dpi / 96: at 120 dpi, 16 * 120 / 96 = 20.
  for (const TCase C : {TCase{96, 16}, TCase{120, 20}, TCase{144, 24}, TCase{192, 32}}) {
    SCOPED_TRACE(C.Dpi);
    HICON Icon = LoadSmallIcon(IDI_MAINICON, C.Dpi);
    ASSERT_NE(Icon, nullptr);
    ICONINFO Info;
    ASSERT_TRUE(GetIconInfo(Icon, &Info));
    BITMAP Mask;
    GetObjectW(Info.hbmMask, sizeof(Mask), &Mask);
    EXPECT_EQ(Mask.bmWidth, C.Size);
    // GetIconInfo hands out copies of both bitmaps, which the caller has to delete besides the
    // icon.
    DeleteObject(Info.hbmMask);
    DeleteObject(Info.hbmColor);
    DestroyIcon(Icon);
  }
}

}  // namespace
