#include "sender/persistence/win/ReplaceFile.h"

#include "platform/Files.h"
#include "platform/Handle.h"
#include "support/win/CodePage.h"

namespace {
TUniqueHandle OpenForAttributes(const std::u16string& FileName, DWORD Access) {
  return TUniqueHandle(CreateFileW(Wide(FileName), Access, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}
}  // namespace

bool ReplaceFileSafely(const std::u16string& Target, const std::u16string& Replacement,
                       const std::u16string& Backup) {
  return ReplaceFileSafely(Target, Replacement, Backup, &ReplaceFileW);
}

bool ReplaceFileSafely(const std::u16string& Target, const std::u16string& Replacement,
                       const std::u16string& Backup, TReplaceFileCall ReplaceCall) {
  if (!FileExists(Target)) return MoveFileW(Wide(Replacement), Wide(Target)) != 0;
  if (ReplaceCall(Wide(Target), Wide(Replacement), Backup.empty() ? nullptr : Wide(Backup),
                  REPLACEFILE_WRITE_THROUGH, nullptr, nullptr))
    return true;
  if (GetLastError() == ERROR_UNABLE_TO_REMOVE_REPLACED) return EmulateReplaceFile(Target, Replacement, Backup);
  return false;
}

bool EmulateReplaceFile(const std::u16string& Target, const std::u16string& Replacement,
                        const std::u16string& Backup) {
  if (!FileExists(Target)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  FILETIME Created{};
  bool HaveCreated = false;
  if (TUniqueHandle File = OpenForAttributes(Target, FILE_READ_ATTRIBUTES); File.Valid())
    HaveCreated = GetFileTime(File.Get(), &Created, nullptr, nullptr) != 0;

  if (!Backup.empty()) {
    DeleteFileW(Wide(Backup));
    if (!MoveFileW(Wide(Target), Wide(Backup))) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
  } else if (!DeleteFileW(Wide(Target))) {
    SetLastError(ERROR_UNABLE_TO_REMOVE_REPLACED);
    return false;
  }

  if (!MoveFileW(Wide(Replacement), Wide(Target))) {
    if (!Backup.empty()) MoveFileW(Wide(Backup), Wide(Target));
    SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
    return false;
  }
  if (HaveCreated) {
    // Only the creation time: access and write times stay those of the replacement.
    if (TUniqueHandle File = OpenForAttributes(Target, FILE_WRITE_ATTRIBUTES); File.Valid())
      SetFileTime(File.Get(), &Created, nullptr, nullptr);
  }
  return true;
}
