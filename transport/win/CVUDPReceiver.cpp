#include "transport/win/CVUDPReceiver.h"

#include "platform/DebugTrail.h"
#include "platform/LocalAddresses.h"
#include "platform/MulticastListener.h"
#include "platform/Socket.h"
#include "platform/Window.h"
#include "support/Utf8.h"
#include "transport/Datagram.h"
#include "transport/HallQuestion.h"
#include "transport/MulticastEndpoint.h"
#include "transport/win/NetworkWatch.h"
#include "transport/win/ReceiverBinding.h"

namespace {

constexpr UINT WM_NETWORK_CHANGED = WM_APP + 2;
constexpr UINT_PTR RetryTimer = 1;
constexpr UINT RetryMs = 2000;
// An address replaced (by DHCP, by hand) leaves the adapter without one for a moment; the old
// socket keeps hearing meanwhile, so a choice of no address at all is taken only after this.
constexpr UINT_PTR GraceTimer = 2;
constexpr UINT GraceMs = 1000;
// Room for a burst of 10,000 short texts while the main thread writes each into Cantivo's
// mailslot: the most Linux (and so Wine) grants without privileges, and ample on Windows.
constexpr int CVSocketBufferSize = 4 << 20;

std::vector<in_addr> FirstIPv4Binding() {
  const std::vector<TLocalAddress> List = LocalAddresses();
  const std::optional<std::size_t> Binding = ReceiverBinding(List);
  if (!Binding) return {};
  return {List[*Binding].IPv4};
}

std::u16string BindingText(const std::vector<in_addr>& Bindings) {
  if (Bindings.empty()) return u"any address";
  char Text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &Bindings.front(), Text, sizeof(Text));
  return AsciiToUnicode(Text);
}

}  // namespace

struct TCVUDPReceiver::TImpl {
  explicit TImpl(TCVUDPReceiver& Owner)
      : Owner(Owner),
        FWindow([this](UINT Msg, WPARAM WParam, LPARAM, LRESULT&) { return HandleMessage(Msg, WParam); }) {}

  TCVUDPReceiver& Owner;
  TWinsockSession Winsock;
  TCVReceiveXML FOnReceiveXML;
  TCVQuestion FOnQuestion;
  TReceiverFigures FFigures{GetTickCount64()};
  bool FActive = false;
  std::vector<in_addr> FBindings;
  TUtilWindow FWindow;                            // hears from the listener's watch that the network changed
  WPARAM FGeneration = 0;                         // of the listener, so that a late word from an earlier one is ignored
  std::unique_ptr<TMulticastListener> FListener;  // exists while listening

  // The socket object's own active state; opening uses the bindings already chosen.
  void SetListening(bool Value) {
    if (!Value) {
      KillTimer(FWindow.Handle(), RetryTimer);
      KillTimer(FWindow.Handle(), GraceTimer);
      FListener.reset();
    } else if (!FListener) {
      auto Watch = std::make_shared<TNetworkWatch>(FWindow.Handle(), WM_NETWORK_CHANGED, ++FGeneration, FBindings);
      FListener = std::make_unique<TMulticastListener>(TMulticastListener::TParams{
          FBindings.empty() ? std::vector<in_addr>{AnyAddress()} : FBindings, ParseAddress(CVGroup), CVPort,
          CVReceiveBufferSize, CVSocketBufferSize, [this](const TDatagram& Datagram) { HandleDatagram(Datagram); },
          [Watch](bool Failed) { Watch->Wake(Failed); }, Watch->Notice()});
      FFigures.Listening(FBindings.empty() ? 0 : ntohl(FBindings.front().s_addr), GetTickCount64());
      DebugTrail(u"TCVUDPReceiver: listening on " + BindingText(FBindings));
    }
  }

  // Without an address the network may not be up yet, and joining the group on any address
  // fails then: no error, the receiver tries again a little later. Another receiver that holds
  // the port is an error all the same.
  void StartListening() {
    try {
      SetListening(true);
    } catch (const ESocketError& E) {
      if (!FBindings.empty() || E.ErrorCode() == WSAEADDRINUSE) throw;
      WaitForNetwork(E);
    }
  }

  // The network changed under the listener: listen again with a fresh choice of binding,
  // without a box; a failure is tried again a little later. The old listener hands over what
  // it holds as late as it can. The new one joins before the old one leaves where the system
  // lets both hold the port at once (the adapter then stays a member of the group throughout);
  // else the old one closes first. With Grace, a choice of no address at all leaves the
  // listener as it is until the grace timer.
  void FollowNetwork(bool Grace) {
    KillTimer(FWindow.Handle(), RetryTimer);
    KillTimer(FWindow.Handle(), GraceTimer);
    std::unique_ptr<TMulticastListener> Old = std::move(FListener);
    try {
      std::vector<in_addr> Choice = FirstIPv4Binding();
      if (Grace && Choice.empty() && Old) {
        FListener = std::move(Old);
        SetTimer(FWindow.Handle(), GraceTimer, GraceMs, nullptr);
        return;
      }
      FBindings = std::move(Choice);
      if (Old) {
        Old->Stop();
        Old->HandOverQueued();
      }
      OpenBeside(Old);
    } catch (const Exception& E) {
      WaitForNetwork(E);
    }
  }

  void OpenBeside(std::unique_ptr<TMulticastListener>& Old) {
    try {
      SetListening(true);
    } catch (const ESocketError& E) {
      if (!Old) throw;
      Old->HandOverQueued();
      const ULONGLONG Closed = GetTickCount64();
      Old.reset();
      SetListening(true);
      DebugTrail(u"TCVUDPReceiver: closed the old socket first (" +
                 AsciiToUnicode(std::to_string(GetTickCount64() - Closed)) + u" ms without one): " + E.Message());
    }
  }

  void WaitForNetwork(const Exception& E) {
    DebugTrail(u"TCVUDPReceiver: " + E.Message());
    SetTimer(FWindow.Handle(), RetryTimer, RetryMs, nullptr);
  }

  bool HandleMessage(UINT Msg, WPARAM WParam) {
    if (Msg == WM_NETWORK_CHANGED) {
      if (WParam == FGeneration && FListener) FollowNetwork(true);
      return true;
    }
    if (Msg == WM_TIMER && WParam == RetryTimer) {
      KillTimer(FWindow.Handle(), RetryTimer);
      if (FActive && !FListener) FollowNetwork(false);
      return true;
    }
    if (Msg == WM_TIMER && WParam == GraceTimer) {
      KillTimer(FWindow.Handle(), GraceTimer);
      if (FActive && FListener) FollowNetwork(false);
      return true;
    }
    return false;
  }

  void HandleDatagram(const TDatagram& Datagram) {
    if (FOnQuestion && LooksLikeHallQuestion(Datagram.Data)) return FOnQuestion(Owner, Datagram);
    TDatagramCheck Check = CheckDatagram(Datagram.Data);
    FFigures.Checked(Check.Fault, {ntohl(Datagram.From.sin_addr.s_addr), ntohs(Datagram.From.sin_port)},
                     GetTickCount64());
    if (Check.Fault == TDatagramFault::None) DoReceiveXML(Check.Text);
  }

  void DoReceiveXML(const std::u16string& XML) {
    if (FOnReceiveXML) FOnReceiveXML(Owner, XML);
  }
};

TCVUDPReceiver::TCVUDPReceiver() : FImpl(std::make_unique<TImpl>(*this)) {}

TCVUDPReceiver::~TCVUDPReceiver() { FImpl->SetListening(false); }

bool TCVUDPReceiver::Active() const { return FImpl->FListener != nullptr; }

void TCVUDPReceiver::SetActive(bool Value) {
  if (Value != FImpl->FActive) {
    FImpl->FActive = Value;
    FImpl->SetListening(false);
    if (Value) {
      FImpl->FBindings.clear();
      FImpl->FBindings = FirstIPv4Binding();
    }
  }
  if (Value) {
    FImpl->StartListening();
  } else {
    FImpl->SetListening(false);
  }
}

const TCVReceiveXML& TCVUDPReceiver::OnReceiveXML() const { return FImpl->FOnReceiveXML; }

void TCVUDPReceiver::SetOnReceiveXML(TCVReceiveXML Handler) { FImpl->FOnReceiveXML = std::move(Handler); }

void TCVUDPReceiver::SetOnQuestion(TCVQuestion Handler) { FImpl->FOnQuestion = std::move(Handler); }

TReceiverFigures& TCVUDPReceiver::Figures() { return FImpl->FFigures; }
