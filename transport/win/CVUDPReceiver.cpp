#include "transport/win/CVUDPReceiver.h"

#include "platform/LocalAddresses.h"
#include "platform/MulticastListener.h"
#include "platform/Socket.h"
#include "transport/Datagram.h"
#include "transport/MulticastEndpoint.h"
#include "transport/win/ReceiverBinding.h"

namespace {

std::vector<in_addr> FirstIPv4Binding() {
  const std::vector<TLocalAddress> List = LocalAddresses();
  const std::optional<std::size_t> Binding = ReceiverBinding(List);
  if (!Binding) return {};
  return {List[*Binding].IPv4};
}

}  // namespace

struct TCVUDPReceiver::TImpl {
  explicit TImpl(TCVUDPReceiver& Owner) : Owner(Owner) {}

  TCVUDPReceiver& Owner;
  TWinsockSession Winsock;
  TCVReceiveXML FOnReceiveXML;
  bool FActive = false;
  std::vector<in_addr> FBindings;
  std::unique_ptr<TMulticastListener> FListener;  // exists while listening

  // The socket object's own active state; opening uses the bindings already chosen.
  void SetListening(bool Value) {
    if (!Value) {
      FListener.reset();
    } else if (!FListener) {
      FListener = std::make_unique<TMulticastListener>(TMulticastListener::TParams{
          FBindings.empty() ? std::vector<in_addr>{AnyAddress()} : FBindings, ParseAddress(CVGroup), CVPort,
          CVReceiveBufferSize, [this](const TBytes& Data) { HandleDatagram(Data); }});
    }
  }

  void HandleDatagram(const TBytes& Data) {
    if (const auto XML = DecodeDatagram(Data)) DoReceiveXML(*XML);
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
  FImpl->SetListening(Value);
}

const TCVReceiveXML& TCVUDPReceiver::OnReceiveXML() const { return FImpl->FOnReceiveXML; }

void TCVUDPReceiver::SetOnReceiveXML(TCVReceiveXML Handler) { FImpl->FOnReceiveXML = std::move(Handler); }
