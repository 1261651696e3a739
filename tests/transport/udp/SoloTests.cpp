// Runs alone in a network namespace with loopback only: sender and receiver in this process.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/DebugTrail.h"
#include "platform/ErrorReport.h"
#include "platform/Handle.h"
#include "platform/LocalAddresses.h"
#include "platform/MulticastListener.h"
#include "platform/Socket.h"
#include "platform/Window.h"
#include "tests/transport/udp/ReceiverProbe.h"
#include "support/Utf8.h"
#include "transport/MulticastEndpoint.h"
#include "transport/win/CVUDPSender.h"
#include "transport/win/NetworkWatch.h"

namespace {

int ThreadsOfThisProcess() {
  TUniqueHandle Snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 Entry = {};
  Entry.dwSize = sizeof(Entry);
  int Count = 0;
  for (BOOL More = Thread32First(Snapshot.Get(), &Entry); More; More = Thread32Next(Snapshot.Get(), &Entry))
    if (Entry.th32OwnerProcessID == GetCurrentProcessId()) ++Count;
  return Count;
}

std::u16string ActivationError(TCVUDPReceiver& Receiver) {
  try {
    Receiver.SetActive(true);
  } catch (const ESocketError& E) {
    return E.Message();
  }
  return u"(no error)";
}

class SoloReceiver : public ::testing::Test {
protected:
  void SetUp() override { Probe.Receiver.SetActive(true); }
  TCVUDPSender Sender;
  TReceiverProbe Probe;
};

TEST(SoloLocalAddresses, LoopbackOnlyGivesNoIPv4Address) {
  for (const TLocalAddress& Address : LocalAddresses()) EXPECT_NE(Address.Family, AF_INET) << Address.Text;
}

TEST_F(SoloReceiver, WithoutAnIPv4AddressItBindsToAnyAndHearsThisPC) {
  EXPECT_TRUE(Probe.Receiver.Active());
  Sender.Send(u"looped back");
  ASSERT_TRUE(Probe.WaitForTexts(1));
  EXPECT_EQ(Probe.Texts, std::vector<std::u16string>{u"looped back"});
}

TEST_F(SoloReceiver, AHandlerThatRaisesIsReportedAndTheListenerGoesOn) {
  std::vector<std::string> Reports;
  const TErrorReport Previous = SetErrorReport([&](const std::exception& E) { Reports.push_back(E.what()); });
  Probe.Receiver.SetOnReceiveXML([&](TCVUDPReceiver&, std::u16string XML) {
    Probe.Texts.push_back(XML);
    if (XML == u"one") throw Exception(u"handler failed");
  });
  Sender.Send(u"one");
  Sender.Send(u"two");
  EXPECT_TRUE(Probe.WaitForTexts(2));
  SetErrorReport(Previous);
  EXPECT_EQ(Probe.Texts, (std::vector<std::u16string>{u"one", u"two"}));
  EXPECT_EQ(Reports, std::vector<std::string>{"handler failed"});
}

TEST_F(SoloReceiver, ActiveTwiceKeepsOneSocketAndOneListener) {
  const int Threads = ThreadsOfThisProcess();
  Probe.Receiver.SetActive(true);
  EXPECT_TRUE(Probe.Receiver.Active());
  EXPECT_EQ(ThreadsOfThisProcess(), Threads);
  Sender.Send(u"once");
  ASSERT_TRUE(Probe.WaitForTexts(1));
  PumpFor(300);
  EXPECT_EQ(Probe.Texts, std::vector<std::u16string>{u"once"});

  Probe.Receiver.SetActive(false);
  EXPECT_FALSE(Probe.Receiver.Active());
  EXPECT_EQ(ThreadsOfThisProcess(), Threads - 1);
  TCVUDPReceiver Next;
  EXPECT_EQ(ActivationError(Next), u"(no error)") << "the port is still held";
}

// A failed activation leaves the component inactive; setting Active again opens it then.
TEST_F(SoloReceiver, ActivationFailsWhileThePortIsHeldAndSucceedsLater) {
  TReceiverProbe Second;
  EXPECT_EQ(ActivationError(Second.Receiver), u"Could not bind socket. Address and port are already in use.");
  EXPECT_FALSE(Second.Receiver.Active());
  Probe.Receiver.SetActive(false);
  EXPECT_EQ(ActivationError(Second.Receiver), u"(no error)");
  EXPECT_TRUE(Second.Receiver.Active());
  Sender.Send(u"second");
  ASSERT_TRUE(Second.WaitForTexts(1));
  EXPECT_EQ(Second.Texts, std::vector<std::u16string>{u"second"});
}

// The main thread is busy while a datagram waits to be handed over; stopping must serve
// that hand-off instead of waiting for the listener forever.
class SoloShutdown : public ::testing::TestWithParam<bool> {};

TEST_P(SoloShutdown, CompletesWhileAHandOffIsPending) {
  const bool Destroy = GetParam();
  TCVUDPSender Sender;
  auto Probe = std::make_unique<TReceiverProbe>();
  std::vector<std::u16string> Texts;
  Probe->Receiver.SetOnReceiveXML([&](TCVUDPReceiver&, std::u16string XML) { Texts.push_back(XML); });
  Probe->Receiver.SetActive(true);
  Sender.Send(u"pending");
  Sleep(1500);
  EXPECT_TRUE(Texts.empty());

  std::promise<void> Done;
  std::thread Watchdog([Stopped = Done.get_future()] {
    if (Stopped.wait_for(std::chrono::seconds(60)) == std::future_status::timeout) {
      std::fputs("shutdown deadlocked\n", stderr);
      ExitProcess(3);
    }
  });
  if (Destroy) {
    Probe.reset();
  } else {
    Probe->Receiver.SetActive(false);
  }
  Done.set_value();
  Watchdog.join();
  EXPECT_EQ(Texts, std::vector<std::u16string>{u"pending"});
}

INSTANTIATE_TEST_SUITE_P(DeactivateOrDestroy, SoloShutdown, ::testing::Bool());

// The debug trail's lines while it lives (from any thread).
class TTrailProbe {
public:
  TTrailProbe() {
    FPrevious = SetDebugTrailSink([this](const std::u16string& Line) {
      std::lock_guard<std::mutex> Lock(FMutex);
      FLines.push_back(Line);
    });
  }
  ~TTrailProbe() { SetDebugTrailSink(std::move(FPrevious)); }

  int Count(const std::u16string& Start) {
    std::lock_guard<std::mutex> Lock(FMutex);
    return static_cast<int>(std::count_if(FLines.begin(), FLines.end(),
                                          [&](const std::u16string& Line) { return Line.rfind(Start, 0) == 0; }));
  }

private:
  std::mutex FMutex;
  std::vector<std::u16string> FLines;
  TDebugTrailSink FPrevious;
};

const std::u16string Listening = u"TCVUDPReceiver: listening on ";

// Winsock's last clean-up closes every socket of the process, as a network that goes away does.
void BreakSockets() {
  int Sessions = 0;
  while (WSACleanup() == 0) ++Sessions;
  WSADATA Data;
  for (int I = 0; I < Sessions; ++I) WSAStartup(MAKEWORD(2, 2), &Data);
}

// A receiver whose first listener tells, at its first wake-up, that it failed (as a socket
// that goes away does) though it goes on hearing, and whose Nth opening of a listener raises.
class TFailingListeners {
public:
  explicit TFailingListeners(int FailingOpening = 0) : FFailingOpening(FailingOpening) {}

  std::unique_ptr<TMulticastListener> Open(TMulticastListener::TParams Params) {
    if (++Openings == FFailingOpening) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    if (Openings == 1)
      Params.OnWake = [Inner = std::move(Params.OnWake), First = true](bool Failed) mutable {
        return Inner(Failed || std::exchange(First, false));
      };
    return std::make_unique<TMulticastListener>(std::move(Params));
  }

  int Openings = 0;

private:
  int FFailingOpening;
};

// Fails the test process if Body does not return within a minute.
template <typename F>
void WithinAMinute(const char* What, F&& Body) {
  std::promise<void> Done;
  std::thread Watchdog([What, Finished = Done.get_future()] {
    if (Finished.wait_for(std::chrono::seconds(60)) == std::future_status::timeout) {
      std::fprintf(stderr, "%s: hung\n", What);
      ExitProcess(3);
    }
  });
  Body();
  Done.set_value();
  Watchdog.join();
}

// Winsock's last clean-up closes every socket of the process under the receiver's listener.
// Before, the listener ended for good at its failed wait and the receiver stayed deaf.
TEST(SoloFollow, AReceiverWhoseSocketIsGoneListensAgainWithoutABox) {
  TTrailProbe Trail;
  std::vector<std::string> Reports;
  const TErrorReport Previous = SetErrorReport([&](const std::exception& E) { Reports.push_back(E.what()); });
  {
    TReceiverProbe Probe;
    Probe.Receiver.SetActive(true);
    PumpFor(3000);
    EXPECT_EQ(Trail.Count(Listening), 1) << "listened again while nothing changed";

    BreakSockets();
    EXPECT_TRUE(PumpUntil([&] { return Trail.Count(Listening) == 2; }, 10000)) << "did not listen again";
    EXPECT_GE(Trail.Count(u"TMulticastListener: "), 1) << "the failed wait or receive left no trace";
    EXPECT_TRUE(Probe.Receiver.Active());

    TCVUDPSender Sender;
    Sender.Send(u"after");
    ASSERT_TRUE(Probe.WaitForTexts(1));
    EXPECT_EQ(Probe.Texts, std::vector<std::u16string>{u"after"});
  }
  SetErrorReport(Previous);
  EXPECT_EQ(Reports, std::vector<std::string>{});
}

// Before, only the project's own exceptions were caught around a new listener: anything else
// left no listener and no retry, deaf until restarted.
TEST(SoloFollow, AListenerThatCannotStartForAnyReasonIsTriedAgain) {
  TTrailProbe Trail;
  TFailingListeners Listeners(2);
  TReceiverProbe Probe([&](TMulticastListener::TParams Params) { return Listeners.Open(std::move(Params)); });
  Probe.Receiver.SetActive(true);
  EXPECT_TRUE(PumpUntil([&] { return Listeners.Openings == 2; }, 10000)) << "the failure was not followed";
  EXPECT_TRUE(Probe.Receiver.Active()) << "the old listener was given up";
  EXPECT_TRUE(PumpUntil([&] { return Trail.Count(Listening) == 2; }, 10000)) << "not tried again";
  EXPECT_GE(Listeners.Openings, 3);  // 4 where the old one had to close first
  EXPECT_EQ(Trail.Count(u"TCVUDPReceiver: still listening on any address"), 1);
  TCVUDPSender Sender;
  Sender.Send(u"after");
  ASSERT_TRUE(Probe.WaitForTexts(1));
  EXPECT_EQ(Probe.Texts, std::vector<std::u16string>{u"after"});
}

// A notice of the network waits while texts are handed over, also when something inside the
// hand-over runs a message loop: a handler's own, or the error report's box after a handler
// raised. Before, the notice then stopped the listener, which waited for that very hand-over.
class SoloHandOver : public ::testing::TestWithParam<bool> {};

TEST_P(SoloHandOver, ANoticeThatCameMeanwhileWaitsUntilItReturns) {
  const bool HandlerRaises = GetParam();
  TTrailProbe Trail;
  std::vector<std::string> Reports;
  const TErrorReport Previous = SetErrorReport([&](const std::exception& E) {
    Reports.push_back(E.what());
    PumpFor(1000);
  });
  TFailingListeners Listeners;
  TReceiverProbe Probe([&](TMulticastListener::TParams Params) { return Listeners.Open(std::move(Params)); });
  Probe.Receiver.SetOnReceiveXML([&](TCVUDPReceiver&, std::u16string XML) {
    Probe.Texts.push_back(XML);
    if (XML != u"now") return;
    if (HandlerRaises) throw Exception(u"handler failed");
    PumpFor(1000);
  });
  WithinAMinute("the hand-over", [&] {
    Probe.Receiver.SetActive(true);
    Sleep(1000);  // the listener's notice waits in the queue
    TCVUDPSender Sender;
    Sender.Send(u"now");
    Sleep(1000);  // and its hand-over waits to be served
    EXPECT_TRUE(PumpUntil([&] { return Trail.Count(Listening) == 2; }, 10000)) << "the notice was lost";
    Sender.Send(u"after");
    EXPECT_TRUE(Probe.WaitForTexts(2));
  });
  SetErrorReport(Previous);
  EXPECT_EQ(Probe.Texts, (std::vector<std::u16string>{u"now", u"after"}));
  EXPECT_EQ(Reports, HandlerRaises ? std::vector<std::string>{"handler failed"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(HandlerRaisesOrRunsALoop, SoloHandOver, ::testing::Bool());

// What the watch tells the receiver from a listener's wake-ups. This PC has no IPv4 address: a
// receiver bound to any address stays; one bound to an address that is gone, or whose listener
// failed, is told once until it rearms the watch; a word that could not go out is told again.
TEST(SoloNetworkWatch, TellsOnceWhenTheReceiverMustActOrTheListenerFailed) {
  struct Case {
    const char* Name;
    std::vector<TBindingCandidate> Bound;  // what the receiver started with
    bool Failed;
    int Told;
  };
  const Case Cases[] = {
      {"any address, no address came", {}, false, 0},
      {"an address that is gone", {{0x0A090909, 24, 7, u"gone", TAdapterKind::Hardware}}, false, 1},
      {"any address, the listener failed", {}, true, 1},
  };
  TWinsockSession Winsock;
  for (const Case& C : Cases) {
    std::vector<bool> Told;
    bool Heard = false;  // the first word is lost
    TBindingChoice Choice;
    Choice.Start(C.Bound);
    TNetworkWatch Watch(
        [&](bool Failed) {
          if (Heard) Told.push_back(Failed);
          return std::exchange(Heard, true);
        },
        Choice);
    for (int Wake = 0; Wake < 3; ++Wake) Watch.Wake(C.Failed);
    EXPECT_EQ(Told, std::vector<bool>(C.Told, C.Failed)) << C.Name;
    Watch.Rearm();
    Watch.Wake(C.Failed);
    EXPECT_EQ(Told.size(), static_cast<std::size_t>(2 * C.Told)) << C.Name << ": not told again once rearmed";
  }
}

// A listener's wake-ups, which the receiver's watch rides on: when the delay its owner asked
// for is over, also while datagrams keep coming (before, a steady stream left it no wait that
// found nothing, and no wake-up at all); at once when its notice is set (here set again at each
// wake-up, ten times); and not at all while idle when its owner asks for none.
class SoloListenerWakes : public ::testing::Test {
protected:
  std::unique_ptr<TMulticastListener> Listen(DWORD Delay, bool ChainNotice) {
    return std::make_unique<TMulticastListener>(TMulticastListener::TParams{
        .Bindings = {AnyAddress()},
        .Group = ParseAddress(CVGroup),
        .Port = CVPort,
        .BufferSize = 8192,
        .SocketBufferSize = 1 << 16,
        .Handler = [this](std::span<const TDatagram> Received) { Datagrams += static_cast<int>(Received.size()); },
        .OnWake =
            [this, Delay, ChainNotice](bool) {
              ResetEvent(Notice.Get());
              if (++Wakes < 10 && ChainNotice) SetEvent(Notice.Get());
              return Delay;
            },
        .Notice = Notice.Get()});
  }

  TWinsockSession Winsock;
  TUniqueHandle Notice{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::atomic<int> Wakes{0};
  int Datagrams = 0;
};

TEST_F(SoloListenerWakes, WhenDueAlsoUnderASteadyStream) {
  auto Listener = Listen(1000, false);
  TCVUDPSender Sender;
  for (int I = 0; I < 70; ++I) {
    Sender.Send(u"steady");
    PumpFor(50);
  }
  Listener.reset();
  EXPECT_GE(Datagrams, 60);
  EXPECT_GE(Wakes, 3) << "no wake-up while datagrams kept coming";
}

TEST_F(SoloListenerWakes, AtOnceWhenItsNoticeIsSet) {
  auto Listener = Listen(INFINITE, true);
  SetEvent(Notice.Get());
  EXPECT_TRUE(PumpUntil([&] { return Wakes >= 10; }, 5000)) << Wakes << " wake-ups in 5 s";
  Listener.reset();
}

TEST_F(SoloListenerWakes, OnlyAtItsStartWhileIdle) {
  auto Listener = Listen(INFINITE, false);
  EXPECT_TRUE(PumpUntil([&] { return Wakes >= 1; }, 5000)) << "no wake-up at the start";
  PumpFor(3000);
  EXPECT_EQ(Wakes, 1) << "woke while nothing happened";
  TCVUDPSender Sender;
  Sender.Send(u"one");
  EXPECT_TRUE(PumpUntil([&] { return Datagrams == 1; }, 5000));
  EXPECT_EQ(Wakes, 1) << "a datagram woke the owner";
}

// What comes while the main thread handles a hand-over goes over in the next one, whole and in
// order (one round trip for the lot, not one each).
TEST(SoloListenerBatches, WhatCameDuringAHandOverGoesOverTogetherInOrder) {
  TWinsockSession Winsock;
  TCVUDPSender Sender;
  std::vector<std::vector<std::string>> Calls;
  std::vector<std::string> Burst;
  for (int I = 0; I < 100; ++I) Burst.push_back("text " + std::to_string(I));
  TMulticastListener Listener({{AnyAddress()}, ParseAddress(CVGroup), CVPort, 8192, 1 << 20,
                               [&](std::span<const TDatagram> Received) {
                                 Calls.emplace_back();
                                 for (const TDatagram& Datagram : Received)
                                   Calls.back().emplace_back(Datagram.Data.begin() + 7, Datagram.Data.end());
                                 if (Calls.size() == 1)
                                   for (const std::string& Text : Burst) Sender.Send(AsciiToUnicode(Text));
                               },
                               nullptr});
  Sender.Send(u"first");
  ASSERT_TRUE(PumpUntil([&] { return Calls.size() >= 2; })) << Calls.size() << " hand-overs";
  PumpFor(200);
  EXPECT_EQ(Calls.size(), 2u);
  EXPECT_EQ(Calls[0], std::vector<std::string>{"first"});
  EXPECT_EQ(Calls[1], Burst);
}

}  // namespace
