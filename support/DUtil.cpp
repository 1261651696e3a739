#include "support/DUtil.h"

std::u16string GetSpecialFolder(int FolderId, bool RetryWithCreate, const TShellFolderPath& ShellPath) {
  std::u16string Result = ShellPath(FolderId);
  if (!Result.empty() && Result.back() != u'\\') Result += u'\\';
  if (Result.empty() && RetryWithCreate && (FolderId & (FolderFlagDontVerify | FolderFlagCreate)) == 0)
    Result = GetSpecialFolder(FolderId | FolderFlagCreate, false, ShellPath);
  return Result;
}

TLanguage UserUILanguage(const TLanguageQuery& UILanguage, const TLanguageQuery& Locale) {
  // The identifiers that choose another language than English.
  static constexpr struct {
    std::uint16_t Identifier;
    TLanguage Language;
  } Chosen[] = {
      {0x0407, TLanguage::German}, {0x0807, TLanguage::German}, {0x0C07, TLanguage::German},
      {0x1007, TLanguage::German}, {0x1407, TLanguage::German},
  };
  std::uint16_t Identifier = UILanguage() & 0xFFFF;
  if (Identifier == 0) Identifier = Locale() & 0xFFFF;
  for (const auto& Row : Chosen)
    if (Row.Identifier == Identifier) return Row.Language;
  return TLanguage::English;
}
