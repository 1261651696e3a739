#pragma once
// Helpers of the mailslot tests: unique names, raw mailslot calls, the message pump.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/MailSlot.h"
#include "support/Utf8.h"
#include "tests/helpers/MessagePump.h"

constexpr UINT NotificationMessage = WM_USER + 1;

// A short name no other test (nor a parallel run) uses.
inline std::u16string UniqueName() {
  static int Counter = 0;
  return AsciiToUnicode("echotest\\" + std::to_string(GetCurrentProcessId()) + "\\" + std::to_string(++Counter));
}

// One message written with the system calls alone; false when the open or the write fails.
inline bool WriteRaw(const std::u16string& Name, const std::string& Bytes) {
  return WriteMailSlotMessage(OpenMailSlotForWriting(Name), Bytes.data(), static_cast<DWORD>(Bytes.size()));
}

inline TUniqueHandle CreateRawMailSlot(const std::u16string& Name, DWORD ReadTimeout = 5000) {
  return CreateMailSlot(Name, ReadTimeout);
}

// Takes Count notifications from the thread's queue without dispatching them, so that the
// reading thread has queued that many messages before the owner handles any.
inline std::vector<MSG> TakeNotifications(std::size_t Count, DWORD TimeoutMs = 10000) {
  std::vector<MSG> Taken;
  const ULONGLONG End = GetTickCount64() + TimeoutMs;
  while (Taken.size() < Count && GetTickCount64() < End) {
    MSG Msg;
    if (PeekMessageW(&Msg, nullptr, NotificationMessage, NotificationMessage, PM_REMOVE))
      Taken.push_back(Msg);
    else
      Sleep(5);
  }
  return Taken;
}
