#pragma once
// The sender's texts on their way to the network, oldest first (portable: the send and the
// clock come from outside). A send that fails because the network is away for a moment (the
// PC's address changing) is tried again for a while, the texts behind it waiting; when that
// time is up the text is dropped and its error raised. Any other failed send drops its text and
// raises at once. Once a text was given up, the next failures of that kind are raised at once
// too, until a send goes through. Used on one thread.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string>

class TSendQueue {
public:
  using TSend = std::function<void(const std::u16string& Text)>;  // raises on failure
  using TBriefFailure = std::function<bool(const std::exception& E)>;

  TSendQueue(TSend Send, TBriefFailure Brief, std::uint64_t RetryMs);

  void Add(std::u16string Text);
  // Sends what waits, oldest first. True when texts wait for the network: call again a little
  // later. Raises the error of a text it drops; the texts behind it wait for the next call.
  bool Flush(std::uint64_t NowMs);
  // Tries every waiting text once, handing each failure to OnError; nothing waits afterwards.
  void SendEachOnce(const std::function<void(const std::exception& E)>& OnError);

  bool Empty() const { return FTexts.empty(); }

private:
  TSend FSend;
  TBriefFailure FBrief;
  std::uint64_t FRetryMs;
  std::deque<std::u16string> FTexts;
  std::optional<std::uint64_t> FFailingSince;  // of the first text, while it is tried again
  bool FGivenUp = false;
};
