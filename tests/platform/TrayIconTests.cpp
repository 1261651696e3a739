/*
 * Tests of the tray icon against a simulated notification area. Params passes FakeNotify in place
 * of the shell's function; it records each call in the global Shell and answers from that object's
 * flags, which the tests switch to play a shell that is absent, restarted or refusing GUIDs. The
 * icon hears of a new shell through the "TaskbarCreated" message and, after a refusal, also tries
 * again by a timer. The tests then compare the sequence of calls with the expected one.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/TrayIcon.h"
#include "platform/Window.h"
#include "tests/helpers/MessagePump.h"

namespace {

// One recorded call. Tip holds a copy of the text, and is empty when the call did not set NIF_TIP.
struct TCall {
  DWORD Message;
  bool WithGuid;
  HWND Window;
  UINT Id;
  std::wstring Tip;
};

// The notification area as the icon sees it: it holds the icon or not, and it may refuse
// everything (not started yet, or busy) or icons with a GUID (the program has moved).
struct TShell {
  std::vector<TCall> Calls;
  bool Holds = false;
  bool Refusing = false;
  bool RefusingGuid = false;

  // Adding fails while the icon is held, deleting and all other messages fail while it is not.
  // That is how the icon under test can tell from a failed NIM_MODIFY that it has to add itself
  // again.
  BOOL Answer(DWORD Message, bool WithGuid) {
    if (Refusing) return FALSE;
    switch (Message) {
      case NIM_ADD:
        if (Holds || (WithGuid && RefusingGuid)) return FALSE;
        // Stores the new state and returns it as the success value.
        return Holds = true;
      case NIM_DELETE:
        // Reports whether there was an icon to remove, and leaves none.
        return std::exchange(Holds, false);
      default:
        return Holds;
    }
  }
} Shell;

BOOL WINAPI FakeNotify(DWORD Message, NOTIFYICONDATAW* Data) {
  const bool WithGuid = (Data->uFlags & NIF_GUID) != 0;
  // Recorded before the answer, so refused calls are counted too; the retry tests rely on that.
  Shell.Calls.push_back({Message, WithGuid, Data->hWnd, Data->uID, (Data->uFlags & NIF_TIP) ? Data->szTip : L""});
  return Shell.Answer(Message, WithGuid);
}

// From skips the calls made before a step, so a test can look at that step alone.
std::vector<DWORD> Messages(const std::vector<TCall>& Calls, std::size_t From = 0) {
  std::vector<DWORD> Result;
  for (std::size_t I = From; I < Calls.size(); ++I) Result.push_back(Calls[I].Message);
  return Result;
}

// Windows returns the same number for the same name throughout a session, so this equals the
// number the icon gets for that name.
const UINT TaskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");

class TrayIcon : public testing::Test {
protected:
  void SetUp() override { Shell = {}; }
  TTrayIcon::TParams Params() {
    return {.Owner = Owner.Handle(),
            .Icon = nullptr,
            .Hint = u"hint",
            .Guid = GUID{1, 2, 3, {4}},
            .ShellNotify = &FakeNotify};
  }
  // The owner window hands its messages to the icon, as the main forms do.
  TTrayIcon* Icon = nullptr;
  // Icon is declared before Owner and so is already null when the first message arrives. Until a
  // test sets it, messages count as not handled.
  TUtilWindow Owner{[this](UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT&) {
    return Icon && Icon->HandleMessage(Msg, WParam, LParam);
  }};
};

TEST_F(TrayIcon, AddsWithItsGuidAndRemovesOnDestruction) {
  {
    // This local Icon hides the fixture's pointer, which stays null; the test needs no messages
    // from Owner.
    TTrayIcon Icon(Params());
    EXPECT_TRUE(Icon.Shown());
    EXPECT_TRUE(Icon.UsesGuid());
  }
  EXPECT_EQ(Messages(Shell.Calls), (std::vector<DWORD>{NIM_ADD, NIM_SETVERSION, NIM_DELETE}));
  EXPECT_TRUE(Shell.Calls.front().WithGuid);
  for (const auto& C : Shell.Calls) {
    EXPECT_EQ(C.Window, Owner.Handle());  // always window and id, GUID or not
    EXPECT_EQ(C.Id, 1u);
  }
  EXPECT_FALSE(Shell.Holds);
}

TEST_F(TrayIcon, RefusedGuidFallsBackToWindowAndId) {
  Shell.RefusingGuid = true;
  {
    TTrayIcon Icon(Params());
    EXPECT_TRUE(Icon.Shown());
    EXPECT_FALSE(Icon.UsesGuid());
  }
  // The first NIM_ADD, with the GUID, is refused; the second, without it, succeeds, and the
  // version is set only after that.
  ASSERT_EQ(Messages(Shell.Calls), (std::vector<DWORD>{NIM_ADD, NIM_ADD, NIM_SETVERSION, NIM_DELETE}));
  EXPECT_TRUE(Shell.Calls[0].WithGuid);
  EXPECT_FALSE(Shell.Calls[1].WithGuid);
  EXPECT_FALSE(Shell.Calls.back().WithGuid);  // removed the way it was added
}

// The shell is not there yet at start: no error; the retry timer adds the icon once the shell
// takes it, and then stops.
TEST_F(TrayIcon, ARefusedIconIsAddedByTheRetryTimerOnceTheShellTakesIt) {
  Shell.Refusing = true;
  TTrayIcon Tray(Params());
  // The retry timer needs the owner's messages, so the icon has to be reachable from Owner here.
  Icon = &Tray;
  EXPECT_FALSE(Tray.Shown());
  const std::size_t Refused = Shell.Calls.size();
  // Half a second more than the interval, so at least one retry falls into the wait even if the
  // timer is late.
  PumpFor(TTrayIcon::RetryMs + 500);
  EXPECT_GT(Shell.Calls.size(), Refused) << "no retry";
  EXPECT_FALSE(Tray.Shown());

  Shell.Refusing = false;
  EXPECT_TRUE(PumpUntil([&] { return Tray.Shown(); }, TTrayIcon::RetryMs + 1000));
  EXPECT_TRUE(Shell.Holds);
  const std::size_t Added = Shell.Calls.size();
  PumpFor(TTrayIcon::RetryMs + 500);
  EXPECT_EQ(Shell.Calls.size(), Added) << "the timer goes on after the icon was added";
  // Tray ends before the fixture's Owner does; a pointer left behind would lead Owner's later
  // messages to a destroyed object.
  Icon = nullptr;
}

TEST_F(TrayIcon, TaskbarCreatedAfterARefusalAddsTheIcon) {
  Shell.Refusing = true;
  TTrayIcon Tray(Params());
  Shell.Refusing = false;
  const std::size_t Before = Shell.Calls.size();
  // Handed over directly, without Owner, so the fixture's Icon can stay null.
  Tray.HandleMessage(TaskbarCreated, 0, 0);
  EXPECT_TRUE(Tray.Shown());
  // NIM_MODIFY comes first in case the shell still holds the icon; its failure leads to the add.
  EXPECT_EQ(Messages(Shell.Calls, Before), (std::vector<DWORD>{NIM_MODIFY, NIM_ADD, NIM_SETVERSION}));
}

// Windows sends "TaskbarCreated" also when the shell keeps its icons (a change of the
// screen's resolution): the icon is modified, not added twice.
TEST_F(TrayIcon, TaskbarCreatedWhileTheShellHoldsTheIconModifiesIt) {
  TTrayIcon Tray(Params());
  const std::size_t Before = Shell.Calls.size();
  Tray.HandleMessage(TaskbarCreated, 0, 0);
  EXPECT_TRUE(Tray.Shown());
  EXPECT_EQ(Messages(Shell.Calls, Before), std::vector<DWORD>{NIM_MODIFY});
  EXPECT_TRUE(Shell.Calls.back().WithGuid);
}

TEST_F(TrayIcon, TaskbarCreatedByANewShellAddsTheIconAgain) {
  TTrayIcon Tray(Params());
  // Changed behind the icon's back: Tray still takes itself for shown until its NIM_MODIFY fails.
  Shell.Holds = false;  // the old shell ended and took its icons along
  const std::size_t Before = Shell.Calls.size();
  Tray.HandleMessage(TaskbarCreated, 0, 0);
  EXPECT_TRUE(Tray.Shown());
  EXPECT_EQ(Messages(Shell.Calls, Before), (std::vector<DWORD>{NIM_MODIFY, NIM_ADD, NIM_SETVERSION}));
}

TEST_F(TrayIcon, AnIconNeverShownIsNotRemoved) {
  Shell.Refusing = true;
  { TTrayIcon Tray(Params()); }
  // The destructor has run by now, so its calls are included.
  for (const auto& C : Shell.Calls) EXPECT_NE(C.Message, static_cast<DWORD>(NIM_DELETE));
}

TEST_F(TrayIcon, NewHintModifiesTheIconTheWayItWasAddedAndStaysForTheNextAdd) {
  for (const bool Guid : {true, false}) {
    SCOPED_TRACE(Guid ? "with its GUID" : "by window and id");
    // SetUp runs once for the test, not for each round, so the shell is reset here; the Tray of
    // the round before is already gone.
    Shell = {};
    Shell.RefusingGuid = !Guid;
    TTrayIcon Tray(Params());
    Tray.SetHint(u"new hint");
    EXPECT_EQ(Tray.Hint(), u"new hint");
    EXPECT_EQ(Messages(Shell.Calls).back(), static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(Shell.Calls.back().WithGuid, Guid);
    EXPECT_EQ(Shell.Calls.back().Tip, L"new hint");
    Shell.Holds = false;  // a new shell
    const std::size_t Before = Shell.Calls.size();
    Tray.HandleMessage(TaskbarCreated, 0, 0);
    // Checks every call of the new round, whether modify, add or set version: none may carry the
    // old hint.
    for (std::size_t I = Before; I < Shell.Calls.size(); ++I) EXPECT_EQ(Shell.Calls[I].Tip, L"new hint");
    EXPECT_TRUE(Tray.Shown());
  }
}

TEST_F(TrayIcon, NewHintWhileTheShellRefusesWaitsForTheAdd) {
  Shell.Refusing = true;
  TTrayIcon Tray(Params());
  const std::size_t Before = Shell.Calls.size();
  Tray.SetHint(u"new hint");
  // While the icon is not shown, a new hint is only remembered and the shell is not called.
  EXPECT_EQ(Shell.Calls.size(), Before);
  Shell.Refusing = false;
  Tray.HandleMessage(TaskbarCreated, 0, 0);
  ASSERT_TRUE(Tray.Shown());
  EXPECT_EQ(Shell.Calls.back().Tip, L"new hint");
}

TEST_F(TrayIcon, DoubleClickRaisesOnDblClick) {
  TTrayIcon Tray(Params());
  int Clicks = 0;
  Tray.OnDblClick = [&] { ++Clicks; };
  // The low word of LParam is the mouse message, the high word the icon's id, 1. Of the two events
  // only the double click may count.
  Tray.HandleMessage(TTrayIcon::CallbackMessage, 0, MAKELPARAM(WM_LBUTTONDBLCLK, 1));
  Tray.HandleMessage(TTrayIcon::CallbackMessage, 0, MAKELPARAM(WM_LBUTTONUP, 1));
  EXPECT_EQ(Clicks, 1);
}

TEST_F(TrayIcon, ItsPictureIsDestroyedWithIt) {
  // One bit per pixel: 32 pixels make 4 bytes a row, for 32 rows.
  const BYTE And[32 * 4] = {}, Xor[32 * 4] = {};
  HICON Picture = CreateIcon(GetModuleHandleW(nullptr), 32, 32, 1, 1, And, Xor);
  ASSERT_NE(Picture, nullptr);
  {
    TTrayIcon::TParams P = Params();
    P.Icon = Picture;
    TTrayIcon Tray(std::move(P));
    ICONINFO Info = {};
    // Shows that the picture is still alive while Tray is, so the failure after the block can only
    // come from Tray's end.
    ASSERT_TRUE(GetIconInfo(Picture, &Info));
    DeleteObject(Info.hbmMask);
    DeleteObject(Info.hbmColor);
  }
  ICONINFO Info = {};
  EXPECT_FALSE(GetIconInfo(Picture, &Info)) << "the icon's picture outlived it";
}

}  // namespace
