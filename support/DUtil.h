#pragma once
// The rules of the special-folder lookup and of the UI language, with the system's part passed
// in, so that they hold the same on every platform; support/win/DUtilWin.h binds them to Windows.
#include <cstdint>
#include <functional>
#include <string>

#include "support/UILanguage.h"

// Shell special-folder numbers and flag bits.
inline constexpr int FolderLocalAppData = 0x1C;
inline constexpr int FolderFlagDontVerify = 0x4000;
inline constexpr int FolderFlagCreate = 0x8000;

// The shell's path of a special folder (flags included in FolderId), empty when it has none.
using TShellFolderPath = std::function<std::u16string(int FolderId)>;

// The folder's path with a trailing backslash, or empty. When the shell finds none, RetryWithCreate
// is set and FolderId carries neither flag, asks once more with FolderFlagCreate, so that the
// shell creates a missing folder.
std::u16string GetSpecialFolder(int FolderId, bool RetryWithCreate, const TShellFolderPath& ShellPath);

// A Windows language query: the user's UI language or locale identifier.
using TLanguageQuery = std::function<std::uint32_t()>;

// The user's language: the low 16 bits of UILanguage, or of Locale when those are 0 (Locale is
// asked only then), name it; German for 0x0407, 0x0807, 0x0C07, 0x1007 and 0x1407, English for
// every other.
TLanguage UserUILanguage(const TLanguageQuery& UILanguage, const TLanguageQuery& Locale);
