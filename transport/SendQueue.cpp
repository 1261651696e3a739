/*
 * Sends queued texts in order, keeping the first one in place until it is sent or given up.
 */
#include "transport/SendQueue.h"

TSendQueue::TSendQueue(TSend Send, TBriefFailure Brief, std::uint64_t RetryMs)
    : FSend(std::move(Send)), FBrief(std::move(Brief)), FRetryMs(RetryMs) {}

void TSendQueue::Add(std::u16string Text) { FTexts.push_back(std::move(Text)); }

bool TSendQueue::Flush(std::uint64_t NowMs) {
  while (!FTexts.empty()) {
    try {
      FSend(FTexts.front());
    } catch (const std::exception& E) {
      if (!FGivenUp && FBrief(E)) {
        if (!FFailingSince) FFailingSince = NowMs;
        // With FRetryMs 5000 and a first failure at 1000, a call at 5999 still waits and one at
        // 6000 gives up.
        if (NowMs - *FFailingSince < FRetryMs) return true;
        FGivenUp = true;
      }
      FFailingSince.reset();
      // Removed before the rethrow, so the next Flush starts with the text behind it.
      FTexts.pop_front();
      throw;
    }
    FTexts.pop_front();
    FFailingSince.reset();
    FGivenUp = false;
  }
  return false;
}

void TSendQueue::SendEachOnce(const std::function<void(const std::exception& E)>& OnError) {
  for (; !FTexts.empty(); FTexts.pop_front()) {
    try {
      FSend(FTexts.front());
    } catch (const std::exception& E) {
      OnError(E);
    }
  }
  FFailingSince.reset();
}
