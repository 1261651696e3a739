#include "platform/Files.h"

#include <windows.h>

#include "support/win/CodePage.h"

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
