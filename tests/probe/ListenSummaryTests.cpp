#include <gtest/gtest.h>

#include "probe/Language.h"
#include "probe/ListenSummary.h"

namespace {

const TVerdict Delivered = {TDatagramFault::None, u"x"};
const TVerdict EmptyText = {TDatagramFault::EmptyText, {}};
const TVerdict WrongHeader = {TDatagramFault::WrongHeaderWord, {}};

TEST(ListenSummary, PerSourceCountsDropsByReasonAdaptersAndLongestGap) {
  TListenSummary Summary;
  Summary.Add("198.18.0.1", "eth0", 0, Delivered);
  Summary.Add("198.18.0.3", "eth1", 100, EmptyText);
  Summary.Add("198.18.0.1", "eth0", 400, WrongHeader);
  Summary.Add("198.18.0.1", "eth0", 2900, Delivered);
  Summary.Add("198.18.0.1", "eth1", 3000, WrongHeader);
  Summary.Add("198.18.0.1", "eth0", 3050, EmptyText);

  EXPECT_EQ(Summary.Count(), 6u);
  const std::vector<std::string> Expected = {
      "198.18.0.1 on eth0, eth1: 5 datagrams, 2 delivered, 3 dropped (2 not from echocaster: wrong header word, "
      "1 no text: nothing after the header), longest gap 2.5 s",
      "198.18.0.3 on eth1: 1 datagram, 0 delivered, 1 dropped (1 no text: nothing after the header)",
  };
  EXPECT_EQ(Summary.Lines(), Expected);

  SetProbeLanguage(TLanguage::German);
  EXPECT_EQ(Summary.Lines().at(1),
            "198.18.0.3 auf eth1: 1 Datagramm, 0 zugestellt, 1 verworfen (1 kein Text: nichts nach dem Kopf)");
  EXPECT_NE(Summary.Lines().at(0).find("5 Datagramme, 2 zugestellt, 3 verworfen"), std::string::npos);
  EXPECT_NE(Summary.Lines().at(0).find(", l\303\244ngste Pause 2,5 s"), std::string::npos);
  SetProbeLanguage(TLanguage::English);
}

TEST(ListenSummary, WhoNeverReachedAnAdapter) {
  TListenSummary Summary;
  Summary.Add("198.18.0.1", "lan", 0, Delivered);
  Summary.Add("198.18.0.3", "virtual", 10, Delivered);
  Summary.Add("198.18.0.3", "lan", 20, WrongHeader);

  EXPECT_EQ(Summary.SourcesNotOn("virtual"), std::vector<std::string>{"198.18.0.1"});
  EXPECT_EQ(Summary.SourcesNotOn("lan"), std::vector<std::string>{});
  EXPECT_EQ(Summary.SourcesNotOn("wifi"), (std::vector<std::string>{"198.18.0.1", "198.18.0.3"}));
  EXPECT_EQ(Summary.AdaptersOf("198.18.0.1"), (std::vector<std::string>{"lan"}));
  EXPECT_EQ(Summary.AdaptersOf("10.0.0.1"), std::vector<std::string>{});
}

TEST(ListenSummary, OnlyDatagramsEchopointHearsAndDeliversCountAsDelivered) {
  TListenSummary Summary;
  EXPECT_FALSE(Summary.AnyDelivered());
  Summary.Add("198.18.0.1", "lan", 0, WrongHeader);
  EXPECT_FALSE(Summary.AnyDelivered());
  Summary.Add("198.18.0.1", "virtual", 500, Delivered, false);
  Summary.Add("198.18.0.1", "virtual", 600, WrongHeader, false);
  EXPECT_FALSE(Summary.AnyDelivered());
  EXPECT_EQ(Summary.Lines(),
            std::vector<std::string>{"198.18.0.1 on lan, virtual: 3 datagrams, 0 delivered, 1 dropped (1 not from "
                                     "echocaster: wrong header word), 2 not heard by echopoint, longest gap 0.5 s"});
  Summary.Add("198.18.0.1", "lan", 700, Delivered);
  EXPECT_TRUE(Summary.AnyDelivered());
}

}  // namespace
