#include "probe/win/HallAsker.h"

#include <random>

#include "probe/win/LocalClock.h"
#include "transport/Datagram.h"
#include "transport/HallQuestion.h"
#include "transport/MulticastEndpoint.h"

namespace {

constexpr unsigned SliceMs = 50;  // how soon a key press or a text is seen
constexpr std::size_t AnswerBuffer = 2048;

std::string AddressOf(const sockaddr_in& From) { return AddressText(ntohl(From.sin_addr.s_addr)); }

bool Readable(SOCKET Socket, unsigned Milliseconds) {
  fd_set Set;
  FD_ZERO(&Set);
  FD_SET(Socket, &Set);
  timeval Timeout = {0, static_cast<long>(Milliseconds * 1000)};
  return select(0, &Set, nullptr, nullptr, &Timeout) == 1;
}

}  // namespace

THallAsker::THallAsker(std::vector<TJoinable> Adapters, bool ListenForTexts)
    : FAdapters(std::move(Adapters)), FSocket(TUdpSocket::Create()) {
  FSocket.Bind(AnyAddress(), 0);
  FSocket.SetOption(IPPROTO_IP, IP_MULTICAST_TTL, CVTimeToLive);
  if (ListenForTexts) this->ListenForTexts();
}

// Beside a running echopoint the system may refuse the port: then the answers alone tell.
void THallAsker::ListenForTexts() {
  try {
    FTexts.emplace(ParseAddress(CVGroup), CVPort);
    for (const TJoinable& Adapter : FAdapters) FTexts->Join(Adapter.Address);
  } catch (const ESocketError&) {
    FTexts.reset();
  }
}

std::vector<THallPC> THallAsker::AskGroup(unsigned Milliseconds, const std::function<bool()>& Stop) {
  const std::uint32_t Nonce = std::random_device{}();
  const TBytes Question = BuildHallQuestion(Nonce);
  for (const TJoinable& Adapter : FAdapters) {
    FSocket.SetOption(IPPROTO_IP, IP_MULTICAST_IF, static_cast<int>(Adapter.Address.s_addr));
    FSocket.SendTo(Question, ParseAddress(CVGroup), CVPort);
  }
  return Collect(Nonce, Milliseconds, Stop);
}

std::optional<THallPC> THallAsker::AskAt(in_addr Address, unsigned Milliseconds) {
  const std::uint32_t Nonce = std::random_device{}();
  FSocket.SendTo(BuildHallQuestion(Nonce), Address, CVPort);
  std::vector<THallPC> Answers = Collect(
      Nonce, Milliseconds, [] { return false; }, 1);
  if (Answers.empty()) return std::nullopt;
  return std::move(Answers.front());
}

std::vector<THallPC> THallAsker::Collect(std::uint32_t Nonce, unsigned Milliseconds, const std::function<bool()>& Stop,
                                         std::size_t Enough) {
  std::vector<THallPC> Answers;
  const ULONGLONG Until = GetTickCount64() + Milliseconds;
  while (GetTickCount64() < Until && !Stop() && (Enough == 0 || Answers.size() < Enough)) {
    TakeTexts();
    if (!Readable(FSocket.Get(), SliceMs)) continue;
    TBytes Data;
    sockaddr_in From = {};
    if (!FSocket.ReceiveFrom(Data, AnswerBuffer, &From)) continue;  // a datagram too long, or a port unreachable
    const std::optional<THallAnswer> Answer = ParseHallAnswer(Data);
    if (Answer && Answer->Nonce == Nonce) Answers.push_back({AddressOf(From), LocalNow(), *Answer});
  }
  return Answers;
}

void THallAsker::TakeTexts() {
  if (!FTexts) return;
  TGroupSocket::TDatagram Datagram;
  try {
    while (FTexts->Receive(Datagram, 0))
      if (CheckDatagram(Datagram.Data).Fault == TDatagramFault::None) FHeard[AddressOf(Datagram.From)] = LocalNow();
  } catch (const ESocketError&) {
  }
}

std::optional<std::vector<THeardSender>> THallAsker::Heard() const {
  if (!FTexts) return std::nullopt;
  std::vector<THeardSender> Senders;
  for (const auto& [Address, At] : FHeard) Senders.push_back({Address, At});
  return Senders;
}
