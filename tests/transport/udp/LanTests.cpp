// Runs on host 2 of a virtual LAN; lanpeer.py on host 1 hears the group and multicasts for us.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Handle.h"
#include "platform/LocalAddresses.h"
#include "platform/Socket.h"
#include "support/Utf8.h"
#include "tests/transport/udp/LanPeer.h"
#include "tests/transport/udp/ReceiverProbe.h"
#include "transport/win/CVUDPSender.h"
#include "transport/Datagram.h"

namespace {

// Given to Route so that the peer switches the route of this machine.
constexpr int ThisHost = 2;

TBytes Bytes(std::string_view Text) { return TBytes(Text.begin(), Text.end()); }
// The header is seven bytes: 0x02, five letters, 0x02. The literal is split after \x02 because a
// hex escape swallows every hex digit that follows, and C is one.
TBytes Datagram(std::string_view Utf8) {
  return Bytes(std::string("\x02"
                           "CVXML\x02") +
               std::string(Utf8));
}

// Turns a raised ESocketError into its text, and a missing one into a text that matches no
// expected message. Other exceptions pass through and fail the test.
std::u16string MessageOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const ESocketError& E) {
    return E.Message();
  }
  return u"(no error)";
}

// Each datagram the peer hears next, and then nothing more.
void ExpectHeard(const std::vector<TBytes>& Expected) {
  // Next reports the oldest datagram first, so this also checks the order. A failed ASSERT leaves
  // only this function; the calling test runs on.
  for (const TBytes& Data : Expected) {
    const auto Heard = Peer().Next(5000);
    ASSERT_TRUE(Heard.has_value()) << "datagram of " << Data.size() << " bytes not heard";
    EXPECT_EQ(Heard->Data, Data);
    EXPECT_EQ(Heard->TimeToLive, 1);
  }
  EXPECT_FALSE(Peer().Next(300).has_value()) << "more datagrams than Sends";
}

class SenderOnLan : public ::testing::Test {
protected:
  // Without this, datagrams left over from an earlier test would be reported as the first ones of
  // this test.
  void SetUp() override { Peer().Drain(); }
  TCVUDPSender Sender;
};

TEST_F(SenderOnLan, EachSendIsOneDatagramOfTheFormatWithTimeToLive1InOrder) {
  struct Case {
    std::u16string Text;
    TBytes Wire;
  };
  // An empty text still goes out, as a bare header. A 0x02 inside a text is sent as it is, without
  // escaping, and lengths are counted in UTF-8 bytes: U+00FC takes two, U+65E5 three.
  const Case Cases[] = {
      {u"", Bytes("\x02"
                  "CVXML\x02")},
      {u"x", Bytes("\x02"
                   "CVXML\x02x")},
      {u"Gr\u00fc\u00dfe \u65e5\u672c", Datagram("Gr\xC3\xBC\xC3\x9F"
                                                 "e \xE6\x97\xA5\xE6\x9C\xAC")},
      {u"a\u0002b", Datagram("a\x02"
                             "b")},
  };
  std::vector<TBytes> Expected;
  for (const Case& C : Cases) {
    Sender.Send(C.Text);
    Expected.push_back(C.Wire);
  }
  ExpectHeard(Expected);
}

TEST_F(SenderOnLan, TheLargestDatagramGoesOutWholeAndOneByteMoreIsRefused) {
  // L is one byte in UTF-8, so header and text together come to exactly CVMaxSendSize.
  const std::string Largest(CVMaxSendSize - CVHeaderSize, 'L');
  Sender.Send(std::u16string(Largest.begin(), Largest.end()));
  EXPECT_EQ(MessageOf([&] { Sender.Send(std::u16string(Largest.size() + 1, u'L')); }), u"Package Size Too Big.");
  // Shows that the refusal left the sender usable, and, since just two datagrams may be heard,
  // that nothing of the refused text went out.
  Sender.Send(u"next");
  ExpectHeard({Datagram(Largest), Datagram("next")});
}

TEST_F(SenderOnLan, NoMulticastRouteRaisesTheSocketErrorAndTheNextSendGoesOut) {
  // This send opens the sender and joins the group while the route still exists, so the next
  // failure comes from sending and not from opening.
  Sender.Send(u"before");
  Peer().Route(ThisHost, false);
  const std::u16string Message = MessageOf([&] { Sender.Send(u"lost"); });
  // Put back before anything is checked, because the route is a setting of the machine and would
  // stay off for the tests that follow.
  Peer().Route(ThisHost, true);
  EXPECT_EQ(Message, u"Socket Error # 10051\r\nNetwork is unreachable.");
  Sender.Send(u"after");
  ExpectHeard({Datagram("before"), Datagram("after")});
}

// Without a route the first Send fails while joining the group; the socket exists by then,
// so the next Send reuses it (with the system's multicast defaults: time-to-live 1).
TEST_F(SenderOnLan, AFailedOpeningKeepsTheSocketForTheNextSend) {
  Peer().Route(ThisHost, false);
  const std::u16string Message = MessageOf([&] { Sender.Send(u"lost"); });
  Peer().Route(ThisHost, true);
  // Only the shape of the message is checked here: the prefix, a line break and a closing full
  // stop. The error number is left open.
  EXPECT_EQ(Message.rfind(u"Socket Error # ", 0), 0u) << Utf8Encode(Message);
  EXPECT_NE(Message.find(u"\r\n"), std::u16string::npos);
  EXPECT_EQ(Message.back(), u'.');
  Sender.Send(u"after");
  ExpectHeard({Datagram("after")});
}

TEST(LocalAddressesOnLan, AddressesOfAdaptersThatAreUpInTheSystemsOrderLinkLocalIncluded) {
  // The LAN script gave eth0 a link-local address (169.254.7.7/16) besides 198.18.0.2/24, and
  // made two adapters after it: one down (10.77.0.2), one up (10.78.0.2/24).
  std::vector<std::string> IPv4;
  for (const TLocalAddress& Address : LocalAddresses())
    if (Address.Family == AF_INET) IPv4.push_back(Address.Text + "/" + std::to_string(Address.PrefixLength));
  EXPECT_EQ(IPv4, (std::vector<std::string>{"198.18.0.2/24", "169.254.7.7/16", "10.78.0.2/24"}));
}

// What the list leaves out, and why, for every IPv4 address of this host.
std::vector<std::pair<std::string, std::string>> IPv4Reasons(const std::vector<TAdapter>& List) {
  std::vector<std::pair<std::string, std::string>> Reasons;
  for (const TAdapter& Adapter : List)
    for (const TAdapterAddress& Address : Adapter.Addresses)
      if (Address.Address.Family == AF_INET)
        Reasons.emplace_back(Address.Address.Text, Adapter.Skipped   ? Adapter.Skipped
                                                   : Address.Skipped ? Address.Skipped
                                                                     : "listed");
  // Sorted as text, so that the comparison does not depend on the system's order, which the test
  // above covers.
  std::sort(Reasons.begin(), Reasons.end());
  return Reasons;
}

TEST(LocalAddressesOnLan, EveryAdapterSaysWhyItsAddressesAreLeftOut) {
  const std::vector<std::pair<std::string, std::string>> Expected = {
      {"10.77.0.2", "adapter is not up"}, {"10.78.0.2", "listed"},  {"127.0.0.1", "loopback adapter"},
      {"169.254.7.7", "listed"},          {"198.18.0.2", "listed"},
  };
  EXPECT_EQ(IPv4Reasons(Adapters(false)), Expected);
  const std::vector<TAdapter> Named = Adapters(true);
  EXPECT_TRUE(std::any_of(Named.begin(), Named.end(), [](const TAdapter& A) { return A.Name == u"eth0"; }));
}

// Has the signature of GetAdaptersAddresses and always fails, which forces LocalAddresses onto its
// other way of finding addresses.
ULONG WINAPI NotSupported(ULONG, ULONG, void*, IP_ADAPTER_ADDRESSES*, ULONG*) { return ERROR_NOT_SUPPORTED; }

TEST(LocalAddressesOnLan, SystemsWithoutAdapterAddressesListTheirIPv4AddressesAnotherWay) {
  const std::vector<TLocalAddress> Addresses = LocalAddresses(&NotSupported);
  ASSERT_FALSE(Addresses.empty());
  EXPECT_EQ(Addresses.front().Family, AF_INET);
  EXPECT_EQ(Addresses.front().Text, "198.18.0.2");
  EXPECT_EQ(Addresses.front().PrefixLength, 24) << "from the mask 255.255.255.0";
  EXPECT_TRUE(std::any_of(Addresses.begin(), Addresses.end(), [](const TLocalAddress& Address) {
    return Address.Text == "169.254.7.7";
  })) << "link-local addresses count here too";
}

class ReceiverOnLan : public ::testing::Test {
protected:
  void SetUp() override { Probe.Receiver.SetActive(true); }

  // The peer multicasts Data, then a marker; the texts raised until the marker are returned.
  std::vector<std::u16string> TextsUpToMarker(const TBytes& Data) {
    // Silence alone cannot tell a dropped datagram from a late one. The marker is sent after Data,
    // so once it has arrived, whatever Data raised is already in the list.
    Probe.Texts.clear();
    Peer().Multicast(Data);
    Peer().Multicast(Datagram("marker"));
    // The wait has to pump messages, since the receiver hands its texts over on this thread. Empty
    // is tested first because back() needs an element.
    if (!PumpUntil([&] { return !Probe.Texts.empty() && Probe.Texts.back() == u"marker"; }, 10000)) {
      ADD_FAILURE() << "the marker did not arrive";
      return Probe.Texts;
    }
    Probe.Texts.pop_back();
    return Probe.Texts;
  }

  TReceiverProbe Probe;
};

TEST_F(ReceiverOnLan, ValidDatagramsFromAnotherPCRaiseTheirText) {
  struct Case {
    std::string Utf8;
    std::u16string Text;
  };
  // Together with the header this fills the receive buffer to the last byte; the malformed cases
  // below include one byte more.
  const std::string Longest(CVReceiveBufferSize - CVHeaderSize, 'z');
  // Only the 0x02 right after the letters ends the header; later ones belong to the text. U+1F600
  // covers a character of four UTF-8 bytes that becomes two UTF-16 units.
  const Case Cases[] = {
      {"x", u"x"},
      {"a\x02"
       "b\x02\x02"
       "c",
       u"a\u0002b\u0002\u0002c"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e aus K\xC3\xB6ln",
       u"Gr\u00fc\u00dfe aus K\u00f6ln"},
      {"\xD0\x9F\xD1\x80\xD0\xB8 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
       u"\u041f\u0440\u0438 \u65e5\u672c \U0001F600"},
      {Longest, std::u16string(Longest.begin(), Longest.end())},
  };
  for (const Case& C : Cases) {
    const auto Texts = TextsUpToMarker(Datagram(C.Utf8));
    ASSERT_EQ(Texts.size(), 1u) << C.Utf8.size() << " bytes";
    EXPECT_EQ(Texts[0], C.Text);
  }
}

TEST_F(ReceiverOnLan, MalformedDatagramsRaiseNothingAndTheListenerGoesOn) {
  struct Case {
    const char* Name;
    TBytes Data;
  };
  // Most header cases carry a valid payload x, so that the header alone can be the reason for the
  // drop.
  const Case Cases[] = {
      {"first byte not 0x02", Bytes("\x03"
                                    "CVXML\x02x")},
      {"header in lower case", Bytes("\x02"
                                     "cvxml\x02x")},
      {"header lacks its last letter", Bytes("\x02"
                                             "CVXM\x02x")},
      {"begins 0x02 0x02", Bytes("\x02\x02"
                                 "CVXML\x02x")},
      {"six-byte header alone", Bytes("\x02"
                                      "CVXML")},
      {"empty payload", Datagram("")},
      {"invalid UTF-8", Datagram("a\xC3(b")},
      {"zero-length datagram", {}},
      {"one byte over the buffer", Datagram(std::string(CVReceiveBufferSize - CVHeaderSize + 1, 'o'))},
  };
  // A listener that had stopped would also give an empty list, but then the missing marker is
  // reported as a failure by TextsUpToMarker.
  for (const Case& C : Cases) EXPECT_TRUE(TextsUpToMarker(C.Data).empty()) << C.Name;
}

std::wstring BesideThisProgram(const wchar_t* FileName) {
  wchar_t Path[MAX_PATH];
  // Both arguments are evaluated before the string is built, so Path is filled by the time it is
  // copied, and the returned length excludes the terminator.
  std::wstring Self(Path, GetModuleFileNameW(nullptr, Path, MAX_PATH));
  // The + 1 keeps the separator. With no separator, npos + 1 wraps to 0 and FileName is used
  // alone.
  return Self.substr(0, Self.find_last_of(L"\\/") + 1) + FileName;
}

// Runs udp_second_receiver.exe, which activates a receiver and writes what happened.
std::string RunSecondReceiver() {
  const std::wstring Report = BesideThisProgram(L"second-receiver.txt");
  // Quoted, since the paths may hold blanks, and not const, since CreateProcessW may write into
  // the command line it is given.
  std::wstring CommandLine = L"\"" + BesideThisProgram(L"udp_second_receiver.exe") + L"\" \"" + Report + L"\"";
  STARTUPINFOW Startup = {};
  Startup.cb = sizeof(Startup);
  PROCESS_INFORMATION Process = {};
  if (!CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Process))
    return "cannot start";
  // CreateProcessW hands over both handles to the caller. The thread's is not needed, but it has
  // to be closed as well.
  TUniqueHandle Thread(Process.hThread), Child(Process.hProcess);
  // The child must have finished before its report is read. A missing report reads as an empty
  // text and so fails the comparison.
  WaitForSingleObject(Child.Get(), 60000);
  std::ifstream In(std::filesystem::path(Report), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

TEST_F(ReceiverOnLan, ASecondReceiverOnThisPCCannotBindAndTheFirstGoesOn) {
  // The fixture's receiver holds the port during this call. Had the child got through, the text
  // would be "activated".
  EXPECT_EQ(RunSecondReceiver(), "Could not bind socket. Address and port are already in use.");
  EXPECT_EQ(TextsUpToMarker(Datagram("still here")), std::vector<std::u16string>{u"still here"});
}

}  // namespace
