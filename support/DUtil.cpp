#include "support/DUtil.h"

std::u16string GetSpecialFolder(int FolderId, bool RetryWithCreate, const TShellFolderPath& ShellPath) {
  std::u16string Result = ShellPath(FolderId);
  if (!Result.empty() && Result.back() != u'\\') Result += u'\\';
  if (Result.empty() && RetryWithCreate && (FolderId & (FolderFlagDontVerify | FolderFlagCreate)) == 0)
    Result = GetSpecialFolder(FolderId | FolderFlagCreate, false, ShellPath);
  return Result;
}
