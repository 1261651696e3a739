#include "platform/Files.h"

#include <windows.h>

#include "platform/Handle.h"
#include "support/win/CodePage.h"
#include "support/win/DUtilWin.h"

namespace {
bool DirectoryExists(const std::u16string& Path) {
  const DWORD Attributes = GetFileAttributesW(Wide(Path));
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
}  // namespace

bool FileExists(const std::u16string& FileName) {
  const DWORD Attributes = GetFileAttributesW(Wide(FileName));
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool ForceDirectories(const std::u16string& Path) {
  std::u16string Folder = Path;
  while (!Folder.empty() && (Folder.back() == u'\\' || Folder.back() == u'/')) Folder.pop_back();
  if (Folder.empty() || DirectoryExists(Folder)) return true;
  const std::size_t Last = Folder.find_last_of(u"\\/:");
  // A drive ("C:") has no parent to create.
  if (Last != std::u16string::npos && Folder[Last] == u':') return DirectoryExists(Folder + u'\\');
  if (Last != std::u16string::npos && !ForceDirectories(Folder.substr(0, Last))) return false;
  return CreateDirectoryW(Wide(Folder), nullptr) || DirectoryExists(Folder);
}

std::u16string UserDataFolder() { return GetLocalAppDataFolder() + u"echocaster\\"; }

std::optional<std::string> ReadSmallFile(const std::u16string& FileName) {
  const TUniqueHandle File(CreateFileW(Wide(FileName), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!File.Valid()) return std::nullopt;
  std::string Data;
  char Buffer[16384];
  DWORD Read = 0;
  while (ReadFile(File.Get(), Buffer, sizeof Buffer, &Read, nullptr) && Read > 0) Data.append(Buffer, Read);
  return Data;
}

bool ReplaceSmallFile(const std::u16string& FileName, const std::string& Data) {
  const std::u16string Temporary = FileName + u".new";
  {
    const TUniqueHandle File(
        CreateFileW(Wide(Temporary), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD Written = 0;
    if (!File.Valid() || !WriteFile(File.Get(), Data.data(), static_cast<DWORD>(Data.size()), &Written, nullptr) ||
        Written != Data.size()) {
      DeleteFileW(Wide(Temporary));
      return false;
    }
  }
  if (MoveFileExW(Wide(Temporary), Wide(FileName), MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileW(Wide(Temporary));
  return false;
}
