#include "transport/win/CVUDPReceiver.h"

#include <exception>
#include <span>
#include <utility>
#include <vector>

#include "platform/ErrorReport.h"
#include "transport/Datagram.h"
#include "transport/HallQuestion.h"
#include "transport/win/FollowingListener.h"

// A text's way: the listener hands a batch over, each datagram is counted and checked, and an
// accepted one's text goes to OnReceiveXML.
struct TCVUDPReceiver::TImpl {
  TImpl(TCVUDPReceiver& Owner, TListenerFactory Factory)
      : FOwner(Owner),
        FListener(
            std::move(Factory), [this](std::span<const TDatagram> Datagrams) { HandleDatagrams(Datagrams); }, FFigures) {}

  // Every text of the batch is handed on, also when a handler raises for one before it; the
  // errors are reported after the hand-over, so that the listener is not held up by a box.
  void HandleDatagrams(std::span<const TDatagram> Datagrams) {
    for (const TDatagram& Datagram : Datagrams) {
      try {
        HandleDatagram(Datagram);
      } catch (...) {
        if (FErrors.empty()) FListener.AfterHandOver([this] { ReportErrors(); });
        FErrors.push_back(std::current_exception());
      }
    }
  }

  void HandleDatagram(const TDatagram& Datagram) {
    const TIPv4Endpoint From = {ntohl(Datagram.From.sin_addr.s_addr), ntohs(Datagram.From.sin_port)};
    if (Datagram.TooLong) return FFigures.Checked(TDatagramFault::TooLong, From, GetTickCount64());
    if (FOnQuestion && LooksLikeHallQuestion(Datagram.Data)) return FOnQuestion(FOwner, Datagram);
    TDatagramCheck Check = CheckDatagram(Datagram.Data);
    FFigures.Checked(Check.Fault, From, GetTickCount64());
    if (Check.Fault == TDatagramFault::None) DoReceiveXML(Check.Text);
  }

  void DoReceiveXML(const std::u16string& XML) {
    if (FOnReceiveXML) FOnReceiveXML(FOwner, XML);
  }

  void ReportErrors() {
    for (const std::exception_ptr& Error : std::exchange(FErrors, {})) {
      RunReported([&] { std::rethrow_exception(Error); });
    }
  }

  TCVUDPReceiver& FOwner;
  TCVReceiveXML FOnReceiveXML;
  TCVQuestion FOnQuestion;
  TReceiverFigures FFigures{GetTickCount64()};
  std::vector<std::exception_ptr> FErrors;  // handlers' errors, reported once the hand-over is done
  TFollowingListener FListener;             // last: stops before what its hand-overs use goes
};

TCVUDPReceiver::TCVUDPReceiver(TListenerFactory Factory) : FImpl(std::make_unique<TImpl>(*this, std::move(Factory))) {}

TCVUDPReceiver::~TCVUDPReceiver() = default;

bool TCVUDPReceiver::Active() const { return FImpl->FListener.Listening(); }

void TCVUDPReceiver::SetActive(bool Value) { FImpl->FListener.SetActive(Value); }

const TCVReceiveXML& TCVUDPReceiver::OnReceiveXML() const { return FImpl->FOnReceiveXML; }

void TCVUDPReceiver::SetOnReceiveXML(TCVReceiveXML Handler) { FImpl->FOnReceiveXML = std::move(Handler); }

void TCVUDPReceiver::SetOnQuestion(TCVQuestion Handler) { FImpl->FOnQuestion = std::move(Handler); }

TReceiverFigures& TCVUDPReceiver::Figures() { return FImpl->FFigures; }
