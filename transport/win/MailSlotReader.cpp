#include "transport/win/MailSlotReader.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/DebugTrail.h"
#include "platform/Handle.h"
#include "platform/MailSlot.h"
#include "platform/MainThreadCalls.h"
#include "platform/SystemError.h"
#include "platform/Thread.h"
#include "support/win/CodePage.h"
#include "transport/MailSlotMessages.h"

namespace {

constexpr UINT CM_MAILSLOTMESSAGE = WM_USER + 1;  // the notification: the queue may hold entries

// A mailslot that cannot be created leaves a debug trail only: the reader stays inert.
TUniqueHandle CreateOwnedMailSlot(const std::u16string& Name) {
  TUniqueHandle MailSlot = CreateMailSlot(Name);
  if (!MailSlot.Valid()) DebugTrail(u"TMailSlotReader.Create: " + SysErrorMessage(GetLastError()));
  return MailSlot;
}

// The message that ends the reading thread: it reads every message before this one. No text
// Cantivo writes begins with a zero byte and holds our process id and address.
std::string WakeMessage(const void* Reader) {
  char Text[64];
  const int Length = std::snprintf(Text, sizeof Text, "%cend of reading %lu %p", 0, GetCurrentProcessId(), Reader);
  return std::string(Text, static_cast<std::size_t>(Length));
}

// Ends a read that waits without a time-out. Neither closing the handle nor cancelling the
// synchronous read ends it under Wine, and overlapped reads block there; a message always does.
void WakeReadingThread(const std::u16string& Name, const std::string& Wake) {
  WriteMailSlotMessage(OpenMailSlotForWriting(Name), Wake.data(), static_cast<DWORD>(Wake.size()));
}

}  // namespace

struct TMailSlotReader::TImpl {
  TImpl(TMailSlotReader& Owner, const std::u16string& Name);
  TImpl(const TImpl&) = delete;
  TImpl& operator=(const TImpl&) = delete;
  ~TImpl();

  void Execute();
  void QueueMessage(const std::string& Message);
  void PostNotification();
  void Notified();
  void DeliverMessages();
  std::optional<std::u16string> TakeFirst();
  void NotifyForTheRest();
  void SetNotified(bool Value);
  void Start();
  void Terminate();
  void Finish();
  void ReadTheRest();

  TMailSlotReader& FOwner;
  const std::u16string FName;
  const std::string FWake;
  TMailSlotMessages FMessages;
  TMainThreadCalls FCalls{CM_MAILSLOTMESSAGE};
  TMailSlotMessageEvent FOnMessage;  // owning thread only
  TUniqueHandle FMailSlot;
  bool FNotified = false;  // a notification is on its way; guarded by the queue's lock
  std::atomic<bool> FTerminated{false};
  std::unique_ptr<TThread> FThread;
};

TMailSlotReader::TImpl::TImpl(TMailSlotReader& Owner, const std::u16string& Name)
    : FOwner(Owner),
      FName(Name),
      FWake(WakeMessage(this)),
      FMailSlot(CreateOwnedMailSlot(FName)) {}

// Stops the thread before the mailslot, the window and the queue go (members, in reverse order).
TMailSlotReader::TImpl::~TImpl() {
  Terminate();
  FThread.reset();
}

// A message's way: read and queued on the reading thread (Execute, QueueMessage), a notification
// posted, and delivered on the owning thread (Notified, DeliverMessages).

// Reads until its own wake message, so that what came before it is queued.
void TMailSlotReader::TImpl::Execute() {
  if (!FMailSlot.Valid()) return;
  std::vector<char> Buffer(MaxMailSlotMessageSize);
  for (;;) {
    DWORD Count = 0;
    if (!ReadFile(FMailSlot.Get(), Buffer.data(), MaxMailSlotMessageSize, &Count, nullptr)) continue;
    if (FTerminated && std::string_view(Buffer.data(), Count) == FWake) return;
    try {
      QueueMessage(std::string(Buffer.data(), Count));
    } catch (const std::bad_alloc&) {
      // a message that finds no memory is dropped; reading goes on
    }
  }
}

// Posts a notification only when none is on its way: the delivery it starts empties the queue,
// entries added meanwhile included.
void TMailSlotReader::TImpl::QueueMessage(const std::string& Message) {
  std::u16string Text = AnsiToUnicode(Message);
  {
    const std::lock_guard Lock(FMessages);
    FMessages.Push(std::move(Text));
    if (std::exchange(FNotified, true)) return;
  }
  PostNotification();
}

// One that cannot be posted leaves it to the next entry.
void TMailSlotReader::TImpl::PostNotification() {
  if (!FCalls.Post([this] { Notified(); })) SetNotified(false);
}

void TMailSlotReader::TImpl::Notified() {
  SetNotified(false);  // entries read from now on need a notification of their own
  if (!FTerminated) DeliverMessages();
}

// Empties the queue, oldest first, without holding the lock while a handler runs. A handler
// that unassigns itself leaves the rest queued, as if none had been assigned.
void TMailSlotReader::TImpl::DeliverMessages() {
  while (FOnMessage) {
    std::optional<std::u16string> Text = TakeFirst();
    if (!Text) return;
    const TMailSlotMessageEvent Handler = FOnMessage;  // the handler may reassign OnMessage
    try {
      Handler(FOwner, std::move(*Text));
    } catch (...) {
      NotifyForTheRest();
      throw;
    }
  }
}

std::optional<std::u16string> TMailSlotReader::TImpl::TakeFirst() {
  const std::lock_guard Lock(FMessages);
  return FMessages.Pop();
}

// A handler raised: the entries behind its text get a notification of their own, as every
// entry had one while each message posted one.
void TMailSlotReader::TImpl::NotifyForTheRest() {
  {
    const std::lock_guard Lock(FMessages);
    if (FMessages.Empty() || std::exchange(FNotified, true)) return;
  }
  PostNotification();
}

void TMailSlotReader::TImpl::SetNotified(bool Value) {
  const std::lock_guard Lock(FMessages);
  FNotified = Value;
}

void TMailSlotReader::TImpl::Start() {
  if (!FThread) FThread = std::make_unique<TThread>([this] { Execute(); });
}

void TMailSlotReader::TImpl::Terminate() {
  if (FTerminated.exchange(true) || !FThread || !FMailSlot.Valid()) return;
  WakeReadingThread(FName, FWake);
}

// Once the thread has read up to its wake message, what came after it is read too and the
// mailslot closes: a later write fails for the writer instead of vanishing unread.
void TMailSlotReader::TImpl::Finish() {
  Terminate();
  FThread.reset();
  if (FMailSlot.Valid()) {
    ReadTheRest();
    FMailSlot.Reset();
  }
  DeliverMessages();
}

void TMailSlotReader::TImpl::ReadTheRest() {
  if (!SetMailslotInfo(FMailSlot.Get(), 0)) return;
  std::vector<char> Buffer(MaxMailSlotMessageSize);
  DWORD Count = 0;
  while (ReadFile(FMailSlot.Get(), Buffer.data(), MaxMailSlotMessageSize, &Count, nullptr))
    QueueMessage(std::string(Buffer.data(), Count));
}

TMailSlotReader::TMailSlotReader(const std::u16string& Name, bool CreateSuspended)
    : FImpl(std::make_unique<TImpl>(*this, Name)) {
  if (!CreateSuspended) Start();
}

TMailSlotReader::~TMailSlotReader() = default;

void TMailSlotReader::Start() { FImpl->Start(); }

void TMailSlotReader::Finish() { FImpl->Finish(); }

void TMailSlotReader::SetOnMessage(TMailSlotMessageEvent Handler) { FImpl->FOnMessage = std::move(Handler); }
