#pragma once
// A stream over a file handle: opened for reading (others may read, not write), or created
// for writing (replacing any file of that name, shared with no one).
#include <string>

#include "platform/Handle.h"
#include "support/Stream.h"

class TFileStream : public TStream {
public:
  enum class TMode { OpenRead, Create };

  // Raises EOSError with the system's error when the file cannot be opened or created.
  TFileStream(const std::u16string& FileName, TMode Mode);

  std::int32_t Read(void* Buffer, std::int32_t Count) override;
  std::int32_t Write(const void* Buffer, std::int32_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;

  // Puts what was written on the disk (FlushFileBuffers); raises EOSError when that fails.
  void Flush();

private:
  TUniqueHandle FHandle;
};
