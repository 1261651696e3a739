#include <gtest/gtest.h>

#include <vector>

#include "platform/TrayIcon.h"
#include "platform/Window.h"
#include "support/Exception.h"

namespace {

struct TCall {
  DWORD Message;
  bool WithGuid;
  HWND Window;
  UINT Id;
};

std::vector<TCall> Calls;
bool RefuseGuid = false;
bool RefuseAll = false;

BOOL WINAPI FakeNotify(DWORD Message, NOTIFYICONDATAW* Data) {
  const bool WithGuid = (Data->uFlags & NIF_GUID) != 0;
  Calls.push_back({Message, WithGuid, Data->hWnd, Data->uID});
  if (Message == NIM_ADD && (RefuseAll || (WithGuid && RefuseGuid))) return FALSE;
  return TRUE;
}

class TrayIcon : public testing::Test {
protected:
  void SetUp() override {
    Calls.clear();
    RefuseGuid = RefuseAll = false;
  }
  TTrayIcon::TParams Params() {
    return {.Owner = Owner.Handle(),
            .Icon = nullptr,
            .Hint = u"hint",
            .Guid = GUID{1, 2, 3, {4}},
            .ShellNotify = &FakeNotify};
  }
  TUtilWindow Owner{nullptr};
};

TEST_F(TrayIcon, AddsWithItsGuidAndRemovesOnDestruction) {
  {
    TTrayIcon Icon(Params());
    EXPECT_TRUE(Icon.UsesGuid());
  }
  ASSERT_GE(Calls.size(), 2u);
  EXPECT_EQ(Calls.front().Message, static_cast<DWORD>(NIM_ADD));
  EXPECT_TRUE(Calls.front().WithGuid);
  EXPECT_EQ(Calls.back().Message, static_cast<DWORD>(NIM_DELETE));
  for (const auto& C : Calls) {
    EXPECT_EQ(C.Window, Owner.Handle());  // always window and id, GUID or not
    EXPECT_EQ(C.Id, 1u);
  }
}

TEST_F(TrayIcon, RefusedGuidFallsBackToWindowAndId) {
  RefuseGuid = true;
  {
    TTrayIcon Icon(Params());
    EXPECT_FALSE(Icon.UsesGuid());
  }
  ASSERT_GE(Calls.size(), 3u);
  EXPECT_TRUE(Calls[0].WithGuid);
  EXPECT_EQ(Calls[1].Message, static_cast<DWORD>(NIM_ADD));
  EXPECT_FALSE(Calls[1].WithGuid);
  EXPECT_FALSE(Calls.back().WithGuid);  // removed the way it was added
}

TEST_F(TrayIcon, RefusedIconRaises) {
  RefuseAll = true;
  EXPECT_THROW(TTrayIcon Icon(Params()), EOSError);
}

TEST_F(TrayIcon, TaskbarCreatedAddsTheIconAgain) {
  TTrayIcon Icon(Params());
  const std::size_t Before = Calls.size();
  Icon.HandleMessage(RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  ASSERT_GT(Calls.size(), Before);
  EXPECT_EQ(Calls[Before].Message, static_cast<DWORD>(NIM_ADD));
}

TEST_F(TrayIcon, DoubleClickRaisesOnDblClick) {
  TTrayIcon Icon(Params());
  int Clicks = 0;
  Icon.OnDblClick = [&] { ++Clicks; };
  Icon.HandleMessage(TTrayIcon::CallbackMessage, 0, MAKELPARAM(WM_LBUTTONDBLCLK, 1));
  Icon.HandleMessage(TTrayIcon::CallbackMessage, 0, MAKELPARAM(WM_LBUTTONUP, 1));
  EXPECT_EQ(Clicks, 1);
}

}  // namespace
