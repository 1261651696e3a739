#pragma once
// Listens on 224.0.0.1, port 19151, and raises OnReceiveXML on the main thread (the thread
// that created it, which must run a message loop) once per accepted datagram.
#include <functional>
#include <memory>
#include <string>

class TCVUDPReceiver;

using TCVReceiveXML = std::function<void(TCVUDPReceiver& Sender, std::u16string XML)>;

class TCVUDPReceiver {
public:
  TCVUDPReceiver();
  TCVUDPReceiver(const TCVUDPReceiver&) = delete;
  TCVUDPReceiver& operator=(const TCVUDPReceiver&) = delete;
  // Stops the listener and waits for it while still serving its hand-offs.
  ~TCVUDPReceiver();

  // Whether the socket object is listening.
  bool Active() const;
  // May raise the socket layer's error (ESocketError, EOSError).
  void SetActive(bool Value);

  const TCVReceiveXML& OnReceiveXML() const;
  void SetOnReceiveXML(TCVReceiveXML Handler);

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
