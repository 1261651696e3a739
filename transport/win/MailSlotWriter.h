#pragma once
// A write-only stream on a mailslot that another process owns. Opens on first use, keeps the
// handle, replaces a handle that stopped working once per write; never raises.
#include <cstdint>
#include <string>

#include "platform/Handle.h"
#include "support/Stream.h"

class TMailSlotWriter : public TStream {
public:
  // Name: the short name under "\\.\mailslot\". Opens nothing.
  explicit TMailSlotWriter(const std::u16string& Name);

  // One message of Count bytes; returns the bytes written, or 0.
  std::int32_t Write(const void* Buffer, std::int32_t Count) override;
  // Write-only: reads nothing, has no position.
  std::int32_t Read(void* Buffer, std::int32_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;

  // AString's bytes, exactly its length, as one message; the result of Write is dropped.
  void WriteString(const std::string& AString);

  // The system's error number of the last Write when it failed, 0 when it succeeded.
  unsigned long LastError() const { return FLastError; }

private:
  std::int32_t TryWrite(const void* Buffer, std::int32_t Count);

  TUniqueHandle FHandle;  // none while no mailslot is open
  std::u16string FMailSlotName;
  unsigned long FLastError = 0;
};
