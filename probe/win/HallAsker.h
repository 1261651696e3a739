#pragma once
// Asks echopoints the hall's question (transport/HallQuestion.h) from a socket of its own and
// gathers the answers to it; meanwhile, where this PC can listen on the texts' port beside
// echopoint (no echopoint runs here, or the system lets both in), it notes whose texts it hears.
// Raises ESocketError where the asking socket cannot be made.
#include <winsock2.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/Socket.h"
#include "probe/HallReport.h"
#include "probe/win/EchopointBinding.h"
#include "probe/win/GroupSocket.h"

class THallAsker {
public:
  // ListenForTexts: listen on the texts' port meanwhile, where the system lets this PC.
  THallAsker(std::vector<TJoinable> Adapters, bool ListenForTexts);

  // The question to the group on every adapter, TTL 1; the answers that come within
  // Milliseconds, or until Stop says so.
  std::vector<THallPC> AskGroup(unsigned Milliseconds, const std::function<bool()>& Stop);
  // The question to one address; its answer, once it comes within Milliseconds.
  std::optional<THallPC> AskAt(in_addr Address, unsigned Milliseconds);

  // The senders of the texts heard since the asker was made; none when it could not listen.
  std::optional<std::vector<THeardSender>> Heard() const;

private:
  // Until the time is over, Stop says so, or Enough answers came (0: any number).
  std::vector<THallPC> Collect(std::uint32_t Nonce, unsigned Milliseconds, const std::function<bool()>& Stop,
                               std::size_t Enough = 0);
  void ListenForTexts();
  void TakeTexts();

  std::vector<TJoinable> FAdapters;
  TUdpSocket FSocket;
  std::optional<TGroupSocket> FTexts;
  std::map<std::string, std::int64_t> FHeard;  // each sender's last text, local time
};
