#pragma once
// Sends each text as one datagram to the group and port of transport/MulticastEndpoint.h.
// The socket opens on the first Send and stays open until destruction.
#include <exception>
#include <memory>
#include <string>

class TCVUDPSender {
public:
  TCVUDPSender();
  TCVUDPSender(const TCVUDPSender&) = delete;
  TCVUDPSender& operator=(const TCVUDPSender&) = delete;
  ~TCVUDPSender();

  // Raises ESocketError (see platform/Socket.h) with the fixed texts on failure.
  void Send(const std::u16string& Text);

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// Whether Send failed because the network is away for a moment (unreachable or down, the PC's
// address gone while it changes): worth trying again shortly.
bool IsBriefNetworkFailure(const std::exception& E);
