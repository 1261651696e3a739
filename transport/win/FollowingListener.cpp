#include "transport/win/FollowingListener.h"

#include <exception>
#include <string>
#include <utility>

#include "platform/DebugTrail.h"
#include "support/Exception.h"
#include "support/Utf8.h"
#include "transport/MulticastEndpoint.h"
#include "transport/win/BindingCandidates.h"
#include "transport/win/ListenSetting.h"

namespace {

constexpr UINT_PTR RetryTimer = 1;
constexpr UINT RetryMs = 2000;
// An address replaced (by DHCP, by hand) leaves the adapter without one for a moment; the old
// socket keeps hearing meanwhile, so a move to no address at all is taken only after this.
constexpr UINT_PTR GraceTimer = 2;
constexpr UINT GraceMs = 1000;
// Room for a burst of 10,000 short texts while the main thread writes each into Cantivo's
// mailslot: the most Linux (and so Wine) grants without privileges, and ample on Windows.
constexpr int CVSocketBufferSize = 4 << 20;

std::u16string AddressText(std::uint32_t Address) {
  return AsciiToUnicode(std::to_string(Address >> 24) + "." + std::to_string((Address >> 16) & 255) + "." +
                        std::to_string((Address >> 8) & 255) + "." + std::to_string(Address & 255));
}

std::u16string BindingText(const std::optional<TBound>& Binding) {
  return Binding ? AddressText(Binding->Address) : u"any address";
}

in_addr SocketAddressOf(const std::optional<TBound>& Binding) {
  if (!Binding) return AnyAddress();
  in_addr Address = {};
  Address.s_addr = htonl(Binding->Address);
  return Address;
}

std::u16string ErrorText(const std::exception& E) {
  if (const auto* Own = dynamic_cast<const Exception*>(&E)) return Own->Message();
  return AsciiToUnicode(E.what());
}

}  // namespace

TFollowingListener::TFollowingListener(TListenerFactory Factory, TMulticastListener::TDatagramHandler Handler,
                                       TReceiverFigures& Figures)
    : FFactory(Factory ? std::move(Factory) : [](TMulticastListener::TParams Params) {
        return std::make_unique<TMulticastListener>(std::move(Params));
      }),
      FHandler(std::move(Handler)),
      FFigures(Figures),
      FWindow([this](UINT Msg, WPARAM WParam, LPARAM, LRESULT&) { return Msg == WM_TIMER && Timer(WParam); }) {}

TFollowingListener::~TFollowingListener() { StopListening(); }

void TFollowingListener::SetActive(bool Value) {
  if (Value != FActive) {
    FActive = Value;
    StopListening();
    if (Value) {
      FChoice = TBindingChoice(ReadListenSetting());
      FChoice.Start(LocalCandidates());
    }
  }
  if (Value) {
    StartListening();
  } else {
    StopListening();
  }
}

// The first activation: a failure reaches the caller. Without an address the network may not
// be up yet, and joining the group on any address fails then: no error, it tries again a little
// later. Another receiver that holds the port is an error all the same.
void TFollowingListener::StartListening() {
  if (FListener) return;
  try {
    FListener = OpenListener(FChoice);
  } catch (const ESocketError& E) {
    if (FChoice.Binding() || E.ErrorCode() == WSAEADDRINUSE) throw;
    WaitForNetwork(E.Message());
  }
}

// Choice: this one's choice once it listens there.
std::unique_ptr<TMulticastListener> TFollowingListener::OpenListener(const TBindingChoice& Choice) {
  const std::optional<TBound>& Binding = Choice.Binding();
  const unsigned Generation = FGeneration + 1;
  auto Watch = std::make_shared<TNetworkWatch>(
      [this, Generation](bool Failed) { return FCalls.Post([=, this] { NetworkChanged(Generation, Failed); }); }, Choice);
  auto Listener = FFactory(TMulticastListener::TParams{
      .Bindings = {SocketAddressOf(Binding)},
      .Group = ParseAddress(CVGroup),
      .Port = CVPort,
      .BufferSize = CVReceiveBufferSize,
      .SocketBufferSize = CVSocketBufferSize,
      .Handler = [this](std::span<const TDatagram> Datagrams) { HandOver(Datagrams); },
      .OnWake = [Watch](bool Failed) { return Watch->Wake(Failed); },
      .Notice = Watch->Notice()});
  ++FGeneration;
  FWatch = std::move(Watch);
  FFigures.Listening(Binding ? Binding->Address : 0, GetTickCount64());
  DebugTrail(u"TCVUDPReceiver: listening on " + BindingText(Binding));
  return Listener;
}

void TFollowingListener::HandOver(std::span<const TDatagram> Datagrams) {
  ++FHandingOver;
  try {
    FHandler(Datagrams);
  } catch (...) {
    HandOverEnded();
    throw;
  }
  HandOverEnded();
}

// What waited for the hand-over runs once the outermost one has returned, also when it raised.
void TFollowingListener::HandOverEnded() {
  if (--FHandingOver > 0) return;
  for (std::function<void()>& Step : std::exchange(FDeferred, {})) FCalls.Post(std::move(Step));
}

void TFollowingListener::AfterHandOver(std::function<void()> Step) {
  if (!Deferred(Step)) FCalls.Post(std::move(Step));
}

// The network is not handled inside a hand-over (a handler's own message loop may run these):
// it waits until the hand-over returns.
bool TFollowingListener::Deferred(std::function<void()> Step) {
  if (FHandingOver == 0) return false;
  FDeferred.push_back(std::move(Step));
  return true;
}

void TFollowingListener::NetworkChanged(unsigned Generation, bool Failed) {
  if (Deferred([=, this] { NetworkChanged(Generation, Failed); })) return;
  if (Generation == FGeneration && FActive) FollowNetwork(false, Failed);
}

bool TFollowingListener::Timer(WPARAM Id) {
  if (Id != RetryTimer && Id != GraceTimer) return false;
  if (Id == GraceTimer || FHandingOver > 0) KillTimer(FWindow.Handle(), Id);
  if (Deferred([=, this] { Timer(Id); })) return true;
  if (Id == RetryTimer && FActive) FollowNetwork(false, false);
  if (Id == GraceTimer && FActive && FGrace) FollowNetwork(true, false);
  return true;
}

// On a word from the watch, the grace's or the retry's end: stays, waits out the grace, or
// listens on the choice, without a box; a failure is tried again a little later.
void TFollowingListener::FollowNetwork(bool GraceOver, bool Failed) {
  KillTimer(FWindow.Handle(), RetryTimer);
  if (GraceOver) FGrace = false;
  FListenAgain = FListenAgain || Failed || !FListener;
  try {
    const std::vector<TBindingCandidate> List = LocalCandidates();
    const TFollowStep Step = FChoice.Next(List, GraceOver, FListenAgain);
    if (Step.Action == TFollowAction::Move) return MoveTo(List, Step.Target);
    if (Step.Action == TFollowAction::Wait && !FGrace) FGrace = SetTimer(FWindow.Handle(), GraceTimer, GraceMs, nullptr);
    if (Step.Action == TFollowAction::Stay && FWatch) FWatch->Rearm();
  } catch (const std::exception& E) {
    WaitForNetwork(ErrorText(E));
  }
}

// The old listener hands over what it holds as late as it can. The new one joins before the
// old one leaves where the system lets both hold the port at once (the adapter then stays a
// member of the group throughout); only where it does not ("address in use") does the old one
// close first. On any other failure the old one listens on and the move is tried again.
void TFollowingListener::MoveTo(const std::vector<TBindingCandidate>& List, std::optional<std::size_t> Target) {
  KillTimer(FWindow.Handle(), GraceTimer);
  FGrace = false;
  TBindingChoice Moved = FChoice;
  Moved.Moved(List, Target);
  std::unique_ptr<TMulticastListener> Old = std::move(FListener);
  if (Old) {
    Old->Stop();
    Old->HandOverQueued();
  }
  try {
    FListener = OpenBeside(Old, Moved);
    FChoice = std::move(Moved);
    FListenAgain = false;
  } catch (const std::exception& E) {
    KeepOld(Old, ErrorText(E));
  } catch (...) {
    KeepOld(Old, u"unknown error");
  }
}

std::unique_ptr<TMulticastListener> TFollowingListener::OpenBeside(std::unique_ptr<TMulticastListener>& Old,
                                                                   const TBindingChoice& Choice) {
  try {
    return OpenListener(Choice);
  } catch (const ESocketError& E) {
    if (!Old || E.ErrorCode() != WSAEADDRINUSE) throw;
    Old->HandOverQueued();
    const ULONGLONG Closed = GetTickCount64();
    Old.reset();
    auto Listener = OpenListener(Choice);
    DebugTrail(u"TCVUDPReceiver: closed the old socket first (" +
               AsciiToUnicode(std::to_string(GetTickCount64() - Closed)) + u" ms without one): " + E.Message());
    return Listener;
  }
}

void TFollowingListener::KeepOld(std::unique_ptr<TMulticastListener>& Old, const std::u16string& Error) {
  WaitForNetwork(Error);
  if (!Old) return;
  Old->Resume();
  FListener = std::move(Old);
  DebugTrail(u"TCVUDPReceiver: still listening on " + BindingText(FChoice.Binding()));
}

void TFollowingListener::WaitForNetwork(const std::u16string& Error) {
  DebugTrail(u"TCVUDPReceiver: " + Error);
  SetTimer(FWindow.Handle(), RetryTimer, RetryMs, nullptr);
}

void TFollowingListener::StopListening() {
  KillTimer(FWindow.Handle(), RetryTimer);
  KillTimer(FWindow.Handle(), GraceTimer);
  FGrace = FListenAgain = false;
  FListener.reset();
}
