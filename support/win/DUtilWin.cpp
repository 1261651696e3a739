#include "support/win/DUtilWin.h"

#include <windows.h>

#include <shlobj.h>

#include "support/win/CodePage.h"
#include "support/win/DImports.h"

std::u16string ShellFolderPath(int FolderId) {
  LPITEMIDLIST Items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, FolderId, &Items))) return {};
  wchar_t Path[MAX_PATH + 1] = {};
  const bool Found = SHGetPathFromIDListW(Items, Path) != FALSE;
  CoTaskMemFree(Items);
  return Found ? FromWide(Path) : std::u16string();
}

std::u16string GetSpecialFolder(int FolderId, bool RetryWithCreate) {
  return GetSpecialFolder(FolderId, RetryWithCreate, &ShellFolderPath);
}

std::u16string GetLocalAppDataFolder() { return GetSpecialFolder(FolderLocalAppData, true); }

TLanguage UserUILanguage() {
  return UserUILanguage([] { return DImports::GetUserDefaultUILanguage(); }, [] { return GetUserDefaultLCID(); });
}
