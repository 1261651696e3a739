#include "transport/win/NetworkWatch.h"

#include <utility>

#include "support/Exception.h"
#include "transport/win/BindingCandidates.h"

namespace {
constexpr DWORD SettlingMs = 1000;
}

TNetworkWatch::TNetworkWatch(TTell Tell, TBindingChoice Choice) : FTell(std::move(Tell)), FChoice(std::move(Choice)) {}

// Polls even after posting: the poll asks for the next notice, which resets its event.
DWORD TNetworkWatch::Wake(bool Failed) {
  const bool MayHaveChanged = FChange.Poll();
  if (!FPosted && (Failed || (MayHaveChanged && MustAct())))
    FPosted = FTell(Failed);
  return FChange.Settling() ? SettlingMs : INFINITE;
}

// A list that cannot be read changes nothing.
bool TNetworkWatch::MustAct() const {
  try {
    return FChoice.Next(LocalCandidates()).Action != TFollowAction::Stay;
  } catch (const Exception&) {
    return false;
  }
}
