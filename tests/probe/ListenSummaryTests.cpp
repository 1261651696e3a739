#include <gtest/gtest.h>

#include "probe/ListenSummary.h"

namespace {

const TVerdict Delivered = {true, "delivered", u"x"};
const TVerdict EmptyText = {false, "no text after the header", {}};
const TVerdict WrongHeader = {false, "header word is not CVXML", {}};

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
      "198.18.0.1 on eth0, eth1: 5 datagrams, 2 delivered, 3 dropped (2 header word is not CVXML, "
      "1 no text after the header), longest gap 2.5 s",
      "198.18.0.3 on eth1: 1 datagram, 0 delivered, 1 dropped (1 no text after the header)",
  };
  EXPECT_EQ(Summary.Lines(), Expected);
}

TEST(ListenSummary, WhereDeliveredDatagramsArrivedAndWhoNeverReachedAnAdapter) {
  TListenSummary Summary;
  EXPECT_FALSE(Summary.DeliveredOn(""));
  Summary.Add("198.18.0.1", "lan", 0, Delivered);
  Summary.Add("198.18.0.3", "virtual", 10, Delivered);
  Summary.Add("198.18.0.3", "lan", 20, WrongHeader);

  EXPECT_TRUE(Summary.DeliveredOn(""));
  EXPECT_TRUE(Summary.DeliveredOn("lan"));
  EXPECT_TRUE(Summary.DeliveredOn("virtual"));
  EXPECT_FALSE(Summary.DeliveredOn("wifi"));
  EXPECT_EQ(Summary.SourcesNotOn("virtual"), std::vector<std::string>{"198.18.0.1"});
  EXPECT_EQ(Summary.SourcesNotOn("lan"), std::vector<std::string>{});
  EXPECT_EQ(Summary.SourcesNotOn("wifi"), (std::vector<std::string>{"198.18.0.1", "198.18.0.3"}));
}

TEST(ListenSummary, OnlyDeliveredDatagramsCountAsDeliveredOnAnAdapter) {
  TListenSummary Summary;
  Summary.Add("198.18.0.1", "lan", 0, WrongHeader);
  EXPECT_FALSE(Summary.DeliveredOn("lan"));
  EXPECT_FALSE(Summary.DeliveredOn(""));
  EXPECT_EQ(Summary.Lines(), std::vector<std::string>{
                                 "198.18.0.1 on lan: 1 datagram, 0 delivered, 1 dropped (1 header word is not CVXML)"});
}

}  // namespace
