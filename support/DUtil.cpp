#include "support/DUtil.h"

#include <algorithm>

std::u16string GetSpecialFolder(int FolderId, bool RetryWithCreate, const TShellFolderPath& ShellPath) {
  std::u16string Result = ShellPath(FolderId);
  if (!Result.empty() && Result.back() != u'\\') Result += u'\\';
  if (Result.empty() && RetryWithCreate && (FolderId & (FolderFlagDontVerify | FolderFlagCreate)) == 0)
    Result = GetSpecialFolder(FolderId | FolderFlagCreate, false, ShellPath);
  return Result;
}

bool IsGermanUILanguage(const TLanguageQuery& UILanguage, const TLanguageQuery& Locale) {
  static constexpr std::uint16_t German[] = {0x0407, 0x0807, 0x0C07, 0x1007, 0x1407};
  std::uint16_t Language = UILanguage() & 0xFFFF;
  if (Language == 0) Language = Locale() & 0xFFFF;
  return std::find(std::begin(German), std::end(German), Language) != std::end(German);
}
