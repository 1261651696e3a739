/*
 * Writes blocks of bytes into a mailslot through a handle that is opened by the first write and
 * kept for later ones. A failed attempt closes the handle and is repeated once on a fresh one, and
 * a second failure comes back as 0 bytes written.
 */
#include "transport/MailSlotWriter.h"

#include <windows.h>

#include "platform/MailSlotPath.h"
#include "platform/Wide.h"

TMailSlotWriter::TMailSlotWriter(const std::u16string& Name)
    : FHandle(INVALID_HANDLE_VALUE), FMailSlotName(MailSlotPath(Name)) {}

TMailSlotWriter::~TMailSlotWriter() { CloseMailSlot(); }

std::int32_t TMailSlotWriter::Write(const void* Buffer, std::int32_t Count) {
  if (Count < 0) return 0;
  std::int32_t Written = TryWrite(Buffer, Count);
  // Only -1 is a failure; a count of 0 is not retried. The close has to come first, since
  // OpenMailSlot keeps a handle it already has and the second attempt would use the same one.
  if (Written < 0) {
    CloseMailSlot();
    Written = TryWrite(Buffer, Count);
  }
  return Written < 0 ? 0 : Written;
}

std::int32_t TMailSlotWriter::Read(void*, std::int32_t) { return 0; }

std::int64_t TMailSlotWriter::Seek(std::int64_t, TSeekOrigin) { return 0; }

void TMailSlotWriter::WriteString(const std::string& AString) {
  Write(AString.data(), static_cast<std::int32_t>(AString.size()));
}

bool TMailSlotWriter::OpenMailSlot() {
  if (FHandle == INVALID_HANDLE_VALUE)
    FHandle = CreateFileW(Wide(FMailSlotName), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return FHandle != INVALID_HANDLE_VALUE;
}

void TMailSlotWriter::CloseMailSlot() {
  if (FHandle == INVALID_HANDLE_VALUE) return;
  CloseHandle(FHandle);
  FHandle = INVALID_HANDLE_VALUE;
}

// One attempt: the bytes written, or -1 when no handle is open or WriteFile fails.
std::int32_t TMailSlotWriter::TryWrite(const void* Buffer, std::int32_t Count) {
  if (!OpenMailSlot()) return -1;
  DWORD Written = 0;
  if (!WriteFile(FHandle, Buffer, static_cast<DWORD>(Count), &Written, nullptr)) return -1;
  return static_cast<std::int32_t>(Written);
}
