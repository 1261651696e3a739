/*
 * Talks to the peer over one TCP connection, a line of text each way. Request is the only path: it
 * sends a line and blocks until the reply's newline, while the public methods build the line and
 * Next also parses the reply. Payloads travel as hex, so a newline or zero byte in them cannot
 * break the framing. Replies carry no request number, so one request must end before the next
 * begins.
 */
#include "tests/transport/udp/LanPeer.h"

#include <cstdlib>
#include <stdexcept>

namespace {

const char Digits[] = "0123456789abcdef";

std::string ToHex(const TBytes& Data) {
  std::string Hex;
  for (const std::uint8_t Byte : Data) {
    Hex += Digits[Byte >> 4];
    Hex += Digits[Byte & 15];
  }
  return Hex;
}

TBytes FromHex(const std::string& Hex) {
  TBytes Data;
  // Comparing I + 1 avoids an unsigned wrap on an empty string, which gives an empty datagram; an
  // odd last digit is ignored.
  for (std::size_t I = 0; I + 1 < Hex.size(); I += 2)
    Data.push_back(static_cast<std::uint8_t>(std::stoi(Hex.substr(I, 2), nullptr, 16)));
  return Data;
}

sockaddr_in PeerAddress() {
  const char* Setting = std::getenv("CV_PEER");
  if (!Setting) throw std::runtime_error("CV_PEER is not set");
  const std::string Text = Setting;
  const std::size_t Colon = Text.find(':');
  return SocketAddress(ParseAddress(Text.substr(0, Colon).c_str()),
                       static_cast<unsigned short>(std::stoi(Text.substr(Colon + 1))));
}

}  // namespace

TLanPeer::TLanPeer() {
  FSocket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  const sockaddr_in Address = PeerAddress();
  if (connect(FSocket, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)) == SOCKET_ERROR)
    throw std::runtime_error("cannot reach the peer");
}

std::string TLanPeer::Request(const std::string& Line) {
  const std::string Out = Line + "\n";
  if (send(FSocket, Out.data(), static_cast<int>(Out.size()), 0) != static_cast<int>(Out.size()))
    throw std::runtime_error("peer request failed");
  std::string Reply;
  char Chunk[65536];
  // TCP may deliver a reply in pieces, so reading goes on until the last byte is the newline.
  while (Reply.empty() || Reply.back() != '\n') {
    const int Received = recv(FSocket, Chunk, sizeof(Chunk), 0);
    if (Received <= 0) throw std::runtime_error("the peer went away");
    Reply.append(Chunk, static_cast<std::size_t>(Received));
  }
  Reply.pop_back();
  return Reply;
}

void TLanPeer::Drain() { Request("drain"); }

std::optional<THeardDatagram> TLanPeer::Next(int TimeoutMs) {
  const std::string Reply = Request("next " + std::to_string(TimeoutMs));
  if (Reply.rfind("dgram ", 0) != 0) return std::nullopt;
  // "dgram 1 0278" gives time-to-live 1 and the bytes 02 78; 6 is the length of "dgram ".
  const std::size_t Space = Reply.find(' ', 6);
  return THeardDatagram{std::stoi(Reply.substr(6, Space - 6)), FromHex(Reply.substr(Space + 1))};
}

void TLanPeer::Multicast(const TBytes& Data) { Request("send " + ToHex(Data)); }

void TLanPeer::Route(int Host, bool On) { Request("route " + std::to_string(Host) + (On ? " on" : " off")); }

TLanPeer& Peer() {
  static TLanPeer Instance;
  return Instance;
}
