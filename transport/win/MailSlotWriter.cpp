#include "transport/win/MailSlotWriter.h"

#include "platform/DebugTrail.h"
#include "platform/MailSlot.h"
#include "platform/SystemError.h"

TMailSlotWriter::TMailSlotWriter(const std::u16string& Name) : FMailSlotName(Name) {}

std::int32_t TMailSlotWriter::Write(const void* Buffer, std::int32_t Count) {
  if (Count < 0) return 0;
  std::int32_t Written = TryWrite(Buffer, Count);
  if (Written < 0) {
    FHandle.Reset();
    Written = TryWrite(Buffer, Count);
  }
  FLastError = Written < 0 ? GetLastError() : 0;
  if (Written < 0) DebugTrail(u"TMailSlotWriter: " + FMailSlotName + u": " + SysErrorMessage(FLastError));
  return Written < 0 ? 0 : Written;
}

std::int32_t TMailSlotWriter::Read(void*, std::int32_t) { return 0; }

std::int64_t TMailSlotWriter::Seek(std::int64_t, TSeekOrigin) { return 0; }

void TMailSlotWriter::WriteString(const std::string& AString) {
  Write(AString.data(), static_cast<std::int32_t>(AString.size()));
}

// One attempt: the bytes written, or -1 when no mailslot can be opened or WriteFile fails.
std::int32_t TMailSlotWriter::TryWrite(const void* Buffer, std::int32_t Count) {
  if (!FHandle.Valid()) FHandle = OpenMailSlotForWriting(FMailSlotName);
  DWORD Written = 0;
  if (!FHandle.Valid() || !WriteFile(FHandle.Get(), Buffer, static_cast<DWORD>(Count), &Written, nullptr)) return -1;
  return static_cast<std::int32_t>(Written);
}
