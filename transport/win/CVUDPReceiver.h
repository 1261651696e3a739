#pragma once
// Listens on the group and port of transport/MulticastEndpoint.h, and raises OnReceiveXML on the
// main thread (the thread that created it, which must run a message loop) once per accepted
// datagram, in arrival order.
// It binds the address transport/ReceiverBinding.h chooses (the administrator's listen setting,
// transport/win/ListenSetting.h, read at activation) and follows the network as it says: on
// the main thread and without raising, the old listener handing over what it holds first; a
// failure to listen again keeps the old listener where it can and is tried again later. Nothing
// of that runs inside a hand-over of texts. A handler's error does not stop the texts behind it;
// it is reported once the hand-over is done.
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
  // Opens a listener; tests put another in its place.
  using TListenerFactory = std::function<std::unique_ptr<TMulticastListener>(TMulticastListener::TParams Params)>;

  explicit TCVUDPReceiver(TListenerFactory Factory = nullptr);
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
