#pragma once
// The special-folder lookup through the shell, and the UI language rule asking Windows
// (support/DUtil.h has the rules).
#include <string>

#include "support/DUtil.h"

// The shell's path of the folder (SHGetSpecialFolderLocation, then SHGetPathFromIDListW), empty
// when the shell has none.
std::u16string ShellFolderPath(int FolderId);

std::u16string GetSpecialFolder(int FolderId, bool RetryWithCreate);

// The user's local application-data folder, created by the shell when it is missing.
std::u16string GetLocalAppDataFolder();

// The rule of support/DUtil.h with GetUserDefaultUILanguage (bound at run time) and
// GetUserDefaultLCID.
TLanguage UserUILanguage();
