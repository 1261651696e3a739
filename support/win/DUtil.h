#pragma once
// The special-folder lookup through the shell (support/DUtil.h has its rules).
#include <string>

#include "support/DUtil.h"

// The shell's path of the folder (SHGetSpecialFolderLocation, then SHGetPathFromIDListW), empty
// when the shell has none.
std::u16string ShellFolderPath(int FolderId);

std::u16string GetSpecialFolder(int FolderId, bool RetryWithCreate);

// The user's local application-data folder, created by the shell when it is missing.
std::u16string GetLocalAppDataFolder();
