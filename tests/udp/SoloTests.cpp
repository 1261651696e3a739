// Runs alone in a network namespace with loopback only: sender and receiver in this process.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>
#include <tlhelp32.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/ErrorReport.h"
#include "platform/Handle.h"
#include "platform/LocalAddresses.h"
#include "platform/Socket.h"
#include "tests/udp/ReceiverProbe.h"
#include "transport/win/CVUDPSender.h"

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

}  // namespace
