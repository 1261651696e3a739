#pragma once
// Mailslots by short name: the full path is "\\.\mailslot\" followed by the name unchanged.
// Handles are not inherited by child processes.
#include <windows.h>

#include <string>

#include "platform/Handle.h"

// The largest message our mailslots take.
constexpr DWORD MaxMailSlotMessageSize = 65535;

std::u16string MailSlotPath(const std::u16string& Name);

// Owns a new mailslot; no handle (GetLastError says why) when it cannot be created.
TUniqueHandle CreateMailSlot(const std::u16string& Name, DWORD ReadTimeout = MAILSLOT_WAIT_FOREVER);

// Opens another owner's mailslot for writing; no handle (GetLastError says why) when none exists.
TUniqueHandle OpenMailSlotForWriting(const std::u16string& Name);

// One message; false when the write fails or is cut.
bool WriteMailSlotMessage(const TUniqueHandle& MailSlot, const void* Bytes, DWORD Count);
