#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ErrorReport.h"
#include "platform/MainThreadCalls.h"
#include "platform/Thread.h"
#include "tests/helpers/MessagePump.h"

namespace {

// Closures from two threads run on the creating thread, each thread's in the order posted,
// every one once.
TEST(MainThreadCalls, RunsWhatOtherThreadsPostOnItsThreadInTheirOrder) {
  constexpr int PerThread = 500;
  TMainThreadCalls Calls;
  const DWORD Owner = GetCurrentThreadId();
  std::vector<std::pair<int, int>> Ran;  // (thread, number)
  bool Elsewhere = false;
  auto Poster = [&](int Thread) {
    for (int I = 0; I < PerThread; ++I)
      ASSERT_TRUE(Calls.Post([&, Thread, I] {
        Elsewhere = Elsewhere || GetCurrentThreadId() != Owner;
        Ran.emplace_back(Thread, I);
      }));
  };
  std::thread First(Poster, 0), Second(Poster, 1);
  First.join();
  Second.join();
  ASSERT_TRUE(PumpUntil([&] { return Ran.size() >= 2 * PerThread; })) << Ran.size() << " ran";
  PumpFor(100);
  EXPECT_FALSE(Elsewhere);
  EXPECT_EQ(Ran.size(), 2u * PerThread);
  int Next[2] = {0, 0};
  for (const auto& [Thread, I] : Ran) EXPECT_EQ(I, Next[Thread]++) << "thread " << Thread;
}

// A sent closure has run on the owning thread when Send returns, also while that thread waits
// for the sender to finish; a stray message of the same number runs nothing.
TEST(MainThreadCalls, SendReturnsOnceTheClosureRanWhileTheOwnerWaitsServingSends) {
  TMainThreadCalls Calls(WM_USER + 1);
  const DWORD Owner = GetCurrentThreadId();
  std::vector<DWORD> RanOn;
  for (HWND Window = nullptr; (Window = FindWindowExW(HWND_MESSAGE, Window, L"TUtilWindow", nullptr));)
    if (GetWindowThreadProcessId(Window, nullptr) == Owner) SendMessageW(Window, WM_USER + 1, 1, 0);
  TThread Sender([&] {
    for (int I = 0; I < 3; ++I) {
      const std::size_t Before = RanOn.size();
      Calls.Send([&] { RanOn.push_back(GetCurrentThreadId()); });
      if (RanOn.size() != Before + 1) RanOn.push_back(0);  // returned before it ran
    }
  });
  TMainThreadCalls::WaitServingSends(Sender.Finished());
  EXPECT_EQ(RanOn, std::vector<DWORD>(3, Owner));
}

TEST(MainThreadCalls, WhatStillWaitsWhenItGoesIsDroppedUnrun) {
  int Ran = 0;
  {
    TMainThreadCalls Calls;
    for (int I = 0; I < 3; ++I) Calls.Post([&] { ++Ran; });
  }
  PumpFor(100);
  EXPECT_EQ(Ran, 0);
}

TEST(MainThreadCalls, AClosureThatRaisesIsReportedAndTheNextRuns) {
  std::vector<std::string> Reports;
  const TErrorReport Previous = SetErrorReport([&](const std::exception& E) { Reports.push_back(E.what()); });
  TMainThreadCalls Calls;
  bool NextRan = false;
  Calls.Post([] { throw std::runtime_error("closure failed"); });
  Calls.Post([&] { NextRan = true; });
  EXPECT_TRUE(PumpUntil([&] { return NextRan; }));
  SetErrorReport(Previous);
  EXPECT_EQ(Reports, std::vector<std::string>{"closure failed"});
}

}  // namespace
