#include "sender/persistence/win/FileStream.h"

#include "platform/SystemError.h"
#include "support/win/CodePage.h"

namespace {
HANDLE OpenFile(const std::u16string& FileName, TFileStream::TMode Mode) {
  if (Mode == TFileStream::TMode::OpenRead)
    return CreateFileW(Wide(FileName), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  return CreateFileW(Wide(FileName), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}
}  // namespace

TFileStream::TFileStream(const std::u16string& FileName, TMode Mode) : FHandle(OpenFile(FileName, Mode)) {
  if (FHandle.Valid()) return;
  const DWORD Code = GetLastError();
  const char16_t* const What = Mode == TMode::OpenRead ? u"Cannot open file \"" : u"Cannot create file \"";
  throw EOSError(Code, What + FileName + u"\". " + SysErrorMessage(Code));
}

std::int32_t TFileStream::Read(void* Buffer, std::int32_t Count) {
  DWORD Done = 0;
  if (Count <= 0 || !ReadFile(FHandle.Get(), Buffer, static_cast<DWORD>(Count), &Done, nullptr)) return 0;
  return static_cast<std::int32_t>(Done);
}

std::int32_t TFileStream::Write(const void* Buffer, std::int32_t Count) {
  DWORD Done = 0;
  if (Count <= 0 || !WriteFile(FHandle.Get(), Buffer, static_cast<DWORD>(Count), &Done, nullptr)) return 0;
  return static_cast<std::int32_t>(Done);
}

std::int64_t TFileStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  const DWORD Method = Origin == TSeekOrigin::soBeginning ? FILE_BEGIN
                       : Origin == TSeekOrigin::soCurrent ? FILE_CURRENT
                                                          : FILE_END;
  LARGE_INTEGER Distance, Position;
  Distance.QuadPart = Offset;
  if (!SetFilePointerEx(FHandle.Get(), Distance, &Position, Method)) RaiseLastOSError();
  return Position.QuadPart;
}

void TFileStream::Flush() {
  if (!FlushFileBuffers(FHandle.Get())) RaiseLastOSError();
}
