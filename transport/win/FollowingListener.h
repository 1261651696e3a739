#pragma once
// Keeps a multicast listener on the group and port of transport/MulticastEndpoint.h, bound where
// transport/ReceiverBinding.h chooses (the administrator's listen setting,
// transport/win/ListenSetting.h, read at activation), and follows the network as that says: on
// the main thread and without raising, the old listener handing over what it holds first; a
// failure to listen again keeps the old listener where it can and is tried again later. Nothing
// of that runs inside a hand-over of datagrams: it waits until the hand-over returns.
// Each start of listening leaves a debug trail line "TCVUDPReceiver: listening on <address>"
// and is told to the figures.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/MainThreadCalls.h"
#include "platform/MulticastListener.h"
#include "platform/Socket.h"
#include "platform/Window.h"
#include "transport/ReceiverBinding.h"
#include "transport/ReceiverFigures.h"
#include "transport/win/NetworkWatch.h"

class TFollowingListener {
public:
  // Opens a listener; tests put another in its place.
  using TListenerFactory = std::function<std::unique_ptr<TMulticastListener>(TMulticastListener::TParams Params)>;

  // Handler: every hand-over, on the thread that created this, which must run a message loop.
  TFollowingListener(TListenerFactory Factory, TMulticastListener::TDatagramHandler Handler,
                     TReceiverFigures& Figures);
  TFollowingListener(const TFollowingListener&) = delete;
  TFollowingListener& operator=(const TFollowingListener&) = delete;
  // Stops the listener and waits for it while still serving its hand-overs.
  ~TFollowingListener();

  bool Listening() const { return FListener != nullptr; }
  // Activating reads the setting and the adapters and listens on the choice. May raise the
  // socket layer's error (ESocketError, EOSError). While the computer has no IPv4 address, a
  // failure other than "address in use" is not raised: it waits for the network then.
  void SetActive(bool Value);

  // Runs Step on this thread once the hand-over in progress has returned; soon, when none is.
  void AfterHandOver(std::function<void()> Step);

private:
  std::unique_ptr<TMulticastListener> OpenListener(const TBindingChoice& Choice);
  void StartListening();
  void StopListening();
  void HandOver(std::span<const TDatagram> Datagrams);
  void HandOverEnded();
  bool Deferred(std::function<void()> Step);
  void NetworkChanged(unsigned Generation, bool Failed);
  bool Timer(WPARAM Id);
  void FollowNetwork(bool GraceOver, bool Failed);
  void MoveTo(const std::vector<TBindingCandidate>& List, std::optional<std::size_t> Target);
  std::unique_ptr<TMulticastListener> OpenBeside(std::unique_ptr<TMulticastListener>& Old, const TBindingChoice& Choice);
  void KeepOld(std::unique_ptr<TMulticastListener>& Old, const std::u16string& Error);
  void WaitForNetwork(const std::u16string& Error);

  TWinsockSession FWinsock;
  TListenerFactory FFactory;
  TMulticastListener::TDatagramHandler FHandler;
  TReceiverFigures& FFigures;
  bool FActive = false;
  TBindingChoice FChoice;
  TMainThreadCalls FCalls;  // the watch's word that the network changed, the deferred steps
  TUtilWindow FWindow;      // the retry's and the grace's timers
  unsigned FGeneration = 0;  // of the listener, so that a late word from an earlier one is ignored
  std::shared_ptr<TNetworkWatch> FWatch;
  std::unique_ptr<TMulticastListener> FListener;  // exists while listening
  bool FGrace = false;
  bool FListenAgain = false;  // a failed listener is to be replaced, also by the retry
  int FHandingOver = 0;       // datagrams are being handed over (nested in a handler's loop)
  std::vector<std::function<void()>> FDeferred;  // what came meanwhile
};
