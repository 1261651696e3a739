#pragma once
// A receiver that collects the texts it raises OnReceiveXML with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/helpers/MessagePump.h"
#include "transport/win/CVUDPReceiver.h"

struct TReceiverProbe {
  explicit TReceiverProbe(TCVUDPReceiver::TListenerFactory Factory = nullptr) : Receiver(std::move(Factory)) {
    Receiver.SetOnReceiveXML([this](TCVUDPReceiver& Sender, std::u16string XML) {
      EXPECT_EQ(&Sender, &Receiver);
      Texts.push_back(std::move(XML));
    });
  }

  bool WaitForTexts(std::size_t Count) {
    return PumpUntil([&] { return Texts.size() >= Count; }, 10000);
  }

  std::vector<std::u16string> Texts;  // declared first: the receiver may raise while it is destroyed
  TCVUDPReceiver Receiver;
};
