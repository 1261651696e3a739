#pragma once
// Listens on 224.0.0.1, port 19151, and raises OnReceiveXML on the main thread (the thread
// that created it, which must run a message loop) once per accepted datagram.
// While active it follows the network: at every notice of an address change it chooses
// again (the first IPv4 address of the list, any address when there is none), and when the
// choice differs from its binding, or its socket fails, it listens again on the choice, on
// the main thread and without raising; the old listener first hands over what it holds.
// Each start of listening leaves a debug trail line "TCVUDPReceiver: listening on <address>".
// It keeps its figures (transport/ReceiverFigures.h), and hands a hall's question to OnQuestion
// instead of checking it as a text.
#include <functional>
#include <memory>
#include <string>

#include "platform/MulticastListener.h"
#include "transport/ReceiverFigures.h"

class TCVUDPReceiver;

using TCVReceiveXML = std::function<void(TCVUDPReceiver& Sender, std::u16string XML)>;
using TCVQuestion = std::function<void(TCVUDPReceiver& Sender, const TDatagram& Question)>;

class TCVUDPReceiver {
public:
  TCVUDPReceiver();
  TCVUDPReceiver(const TCVUDPReceiver&) = delete;
  TCVUDPReceiver& operator=(const TCVUDPReceiver&) = delete;
  // Stops the listener and waits for it while still serving its hand-offs.
  ~TCVUDPReceiver();

  // Whether the socket object is listening.
  bool Active() const;
  // May raise the socket layer's error (ESocketError, EOSError). While the computer has no
  // IPv4 address, a failure other than "address in use" is not raised: the receiver waits
  // for the network then.
  void SetActive(bool Value);

  const TCVReceiveXML& OnReceiveXML() const;
  void SetOnReceiveXML(TCVReceiveXML Handler);
  // Raised on the main thread for each datagram that starts as a question does.
  void SetOnQuestion(TCVQuestion Handler);

  TReceiverFigures& Figures();

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
