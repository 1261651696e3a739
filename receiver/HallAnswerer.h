#pragma once
// echopoint's answers to the hall's questions (transport/HallQuestion.h): each question is
// counted in the receiver's figures; one that is well-formed and that the rule of
// transport/AnswerPolicy.h lets through gets one datagram back to the asker's address and port,
// with who answers, the figures and whether Cantivo's mailslot exists. Nothing is written into
// the mailslot. Main thread; a failure to answer leaves a debug trail line and nothing else.
#include "platform/MulticastListener.h"
#include "transport/AnswerPolicy.h"
#include "transport/win/CVUDPReceiver.h"

class THallAnswerer {
public:
  explicit THallAnswerer(TCVUDPReceiver& Receiver);

  void Question(const TDatagram& Datagram);

private:
  TCVUDPReceiver& FReceiver;
  TAnswerPolicy FPolicy;
};
