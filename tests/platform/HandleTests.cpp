/*
 * Tests of the owning handle template, first with a policy whose handles are plain numbers and
 * whose Free only records them, then with a real kernel event and a GDI brush. The recorded list
 * shows both that each handle is freed once and at which moment.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/GdiHandle.h"
#include "platform/Handle.h"

namespace {

std::vector<int> Freed;

// Handles are numbers; 0 and -1 are none, as for the kernel's handles.
struct TCountingPolicy {
  using THandle = int;
  static int None() { return -1; }
  static bool Valid(int Handle) { return Handle > 0; }
  static void Free(int Handle) { Freed.push_back(Handle); }
};
using TCounted = TOwnedHandle<TCountingPolicy>;

TEST(OwnedHandle, FreesEachHandleOnceWhereverItMoves) {
  Freed.clear();
  {
    TCounted First(1);
    TCounted Second(std::move(First));
    EXPECT_FALSE(First.Valid());
    EXPECT_EQ(Second.Get(), 1);

    TCounted Third(2);
    Third = std::move(Second);  // frees 2
    EXPECT_EQ(Third.Get(), 1);
    // Moving through a second name makes this a self-move; freeing the old handle first would lose
    // the 1 that Third holds.
    TCounted& Same = Third;
    Third = std::move(Same);
    EXPECT_EQ(Third.Get(), 1) << "moved onto itself, it keeps its handle";

    Third.Reset(3);  // frees 1
    TCounted Fourth(0);
    EXPECT_FALSE(Fourth.Valid());
    TCounted Empty;
    EXPECT_EQ(Empty.Get(), -1);
    // Handle 3 is still held by Third here; the empty owners (-1 and 0) must not add anything when
    // the block ends.
    EXPECT_EQ(Freed, (std::vector<int>{2, 1}));
  }
  EXPECT_EQ(Freed, (std::vector<int>{2, 1, 3})) << "none of them freed, 3 at the end of its owner";
}

TEST(OwnedHandle, TheSystemsHandlesAreClosedByTheirOwnFunction) {
  TUniqueHandle Event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(Event.Valid());
  // The raw value is kept to ask Windows about it after its owner has let go.
  const HANDLE Kernel = Event.Get();
  Event.Reset();
  DWORD Flags = 0;
  EXPECT_FALSE(GetHandleInformation(Kernel, &Flags)) << "the event is closed";
  EXPECT_FALSE(TUniqueHandle(nullptr).Valid()) << "null, what many functions return on failure, is none";

  TBrushHandle Brush(CreateSolidBrush(RGB(1, 2, 3)));
  ASSERT_TRUE(Brush.Valid());
  const HBRUSH Gdi = Brush.Get();
  Brush.Reset();
  EXPECT_EQ(GetObjectType(Gdi), 0u) << "the brush is deleted";
}

}  // namespace
