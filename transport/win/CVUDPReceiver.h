#pragma once
// Raises OnReceiveXML on the main thread (the thread that created it, which must run a message
// loop) once per accepted datagram, in arrival order; listens as transport/win/FollowingListener.h
// says. A handler's error does not stop the texts behind it; it is reported once the hand-over
// is done. It keeps its figures (transport/ReceiverFigures.h), and hands a hall's question to
// OnQuestion instead of checking it as a text.
#include <functional>
#include <memory>
#include <string>

#include "transport/ReceiverFigures.h"
#include "transport/win/FollowingListener.h"

class TCVUDPReceiver;

using TCVReceiveXML = std::function<void(TCVUDPReceiver& Sender, std::u16string XML)>;
using TCVQuestion = std::function<void(TCVUDPReceiver& Sender, const TDatagram& Question)>;

class TCVUDPReceiver {
public:
  // Opens a listener; tests put another in its place.
  using TListenerFactory = TFollowingListener::TListenerFactory;

  explicit TCVUDPReceiver(TListenerFactory Factory = nullptr);
  TCVUDPReceiver(const TCVUDPReceiver&) = delete;
  TCVUDPReceiver& operator=(const TCVUDPReceiver&) = delete;
  // Stops the listener and waits for it while still serving its hand-offs.
  ~TCVUDPReceiver();

  // Whether the socket object is listening.
  bool Active() const;
  // As TFollowingListener::SetActive.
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
