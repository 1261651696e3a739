#pragma once
// The rules of the special-folder lookup, with the shell's part passed in, so that they hold
// the same on every platform; support/win/DUtil.h binds them to the shell.
#include <functional>
#include <string>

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
