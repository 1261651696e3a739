#include "transport/MailSlotReader.h"

#include <windows.h>

#include <atomic>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "platform/Ansi.h"
#include "platform/Handle.h"
#include "platform/MailSlotPath.h"
#include "platform/SystemError.h"
#include "platform/Wide.h"
#include "platform/Window.h"
#include "transport/MailSlotMessages.h"

namespace {

constexpr UINT CM_MAILSLOTMESSAGE = WM_USER + 1;  // carries nothing: the queue may hold entries
constexpr DWORD MaxMessageSize = 65535;

// Holds the queue's lock for a scope.
class TQueueLock {
public:
  explicit TQueueLock(TMailSlotMessages& Messages) : FMessages(Messages) { FMessages.Lock(); }
  TQueueLock(const TQueueLock&) = delete;
  TQueueLock& operator=(const TQueueLock&) = delete;
  ~TQueueLock() { FMessages.Unlock(); }

private:
  TMailSlotMessages& FMessages;
};

// A mailslot that cannot be created is told to an attached debugger only: the reader stays inert.
HANDLE CreateOwnedMailSlot(const std::u16string& Path) {
  const HANDLE MailSlot = CreateMailslotW(Wide(Path), MaxMessageSize, MAILSLOT_WAIT_FOREVER, nullptr);
  if (MailSlot == INVALID_HANDLE_VALUE && IsDebuggerPresent()) {
    const DWORD Error = GetLastError();
    OutputDebugStringW(Wide(u"TMailSlotReader.Create: " + SysErrorMessage(Error)));
  }
  return MailSlot;
}

// Ends a read that waits without a time-out. Neither closing the handle nor cancelling the
// synchronous read ends it under Wine, and overlapped reads block there; a message always does.
void WakeReadingThread(const std::u16string& Path) {
  const TUniqueHandle MailSlot(CreateFileW(Wide(Path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  const char Wake = 0;
  DWORD Written = 0;
  if (MailSlot.Valid()) WriteFile(MailSlot.Get(), &Wake, 1, &Written, nullptr);
}

}  // namespace

struct TMailSlotReader::TImpl {
  TImpl(TMailSlotReader& Owner, const std::u16string& Name);
  TImpl(const TImpl&) = delete;
  TImpl& operator=(const TImpl&) = delete;
  ~TImpl();

  void Start();
  void Terminate();
  void Execute();
  void QueueMessage();
  std::optional<std::u16string> TakeFirst();
  void DeliverMessages();
  bool HandleMessage(UINT Msg, LRESULT& Result);

  TMailSlotReader& FOwner;
  const std::u16string FPath;
  std::string FLastMessage;  // reading thread only
  TMailSlotMessages FMessages;
  TUtilWindow FWindow;
  TMailSlotMessageEvent FOnMessage;  // owning thread only
  TUniqueHandle FMailSlot;
  std::atomic<bool> FTerminated{false};
  std::thread FThread;
};

TMailSlotReader::TImpl::TImpl(TMailSlotReader& Owner, const std::u16string& Name)
    : FOwner(Owner),
      FPath(MailSlotPath(Name)),
      FWindow([this](UINT Msg, WPARAM, LPARAM, LRESULT& Result) { return HandleMessage(Msg, Result); }),
      FMailSlot(CreateOwnedMailSlot(FPath)) {}

// Stops the thread before the mailslot, the window and the queue go (members, in reverse order).
TMailSlotReader::TImpl::~TImpl() {
  Terminate();
  if (FThread.joinable()) FThread.join();
}

void TMailSlotReader::TImpl::Start() {
  if (!FThread.joinable()) FThread = std::thread([this] { Execute(); });
}

void TMailSlotReader::TImpl::Terminate() {
  FTerminated = true;
  if (FThread.joinable() && FMailSlot.Valid()) WakeReadingThread(FPath);
}

void TMailSlotReader::TImpl::Execute() {
  if (!FMailSlot.Valid()) return;
  std::vector<char> Buffer(MaxMessageSize);
  do {
    DWORD Count = 0;
    if (ReadFile(FMailSlot.Get(), Buffer.data(), MaxMessageSize, &Count, nullptr) && !FTerminated) {
      try {
        FLastMessage.assign(Buffer.data(), Count);
        QueueMessage();
      } catch (const std::bad_alloc&) {
        // a message that finds no memory is dropped; reading goes on
      }
    }
  } while (!FTerminated);
}

void TMailSlotReader::TImpl::QueueMessage() {
  std::u16string Text = AnsiToUnicode(FLastMessage);
  {
    const TQueueLock Lock(FMessages);
    FMessages.Add().Text = std::move(Text);
  }
  PostMessageW(FWindow.Handle(), CM_MAILSLOTMESSAGE, 0, 0);
}

std::optional<std::u16string> TMailSlotReader::TImpl::TakeFirst() {
  const TQueueLock Lock(FMessages);
  if (FMessages.Count() == 0) return std::nullopt;
  std::u16string Text = std::move(FMessages.Items(0).Text);
  FMessages.Delete(0);
  return Text;
}

// Empties the queue, oldest first, without holding the lock while a handler runs. A handler
// that unassigns itself leaves the rest queued, as if none had been assigned.
void TMailSlotReader::TImpl::DeliverMessages() {
  while (FOnMessage) {
    std::optional<std::u16string> Text = TakeFirst();
    if (!Text) return;
    const TMailSlotMessageEvent Handler = FOnMessage;  // the handler may reassign OnMessage
    Handler(FOwner, std::move(*Text));
  }
}

bool TMailSlotReader::TImpl::HandleMessage(UINT Msg, LRESULT& Result) {
  if (Msg != CM_MAILSLOTMESSAGE) return false;
  DeliverMessages();
  Result = 0;
  return true;
}

TMailSlotReader::TMailSlotReader(const std::u16string& Name, bool CreateSuspended)
    : FImpl(std::make_unique<TImpl>(*this, Name)) {
  if (!CreateSuspended) Start();
}

TMailSlotReader::~TMailSlotReader() = default;

void TMailSlotReader::Start() { FImpl->Start(); }

const TMailSlotMessageEvent& TMailSlotReader::OnMessage() const { return FImpl->FOnMessage; }

void TMailSlotReader::SetOnMessage(TMailSlotMessageEvent Handler) { FImpl->FOnMessage = std::move(Handler); }
