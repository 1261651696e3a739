#pragma once
// Small file-system tests and steps the settings, the safe save and the programs' own small
// files rely on.
#include <optional>
#include <string>

// True when FileName names an existing file (not a folder).
bool FileExists(const std::u16string& FileName);

// Creates every missing folder of Path (a trailing backslash is allowed). True when the whole
// chain exists afterwards.
bool ForceDirectories(const std::u16string& Path);

// The folder of this project's own files of the user, "%LOCALAPPDATA%\echocaster\".
std::u16string UserDataFolder();

// A small file's bytes; none when it cannot be read.
std::optional<std::string> ReadSmallFile(const std::u16string& FileName);

// Writes Data into a file beside FileName, which then takes its place; false when that fails
// (FileName is then as it was).
bool ReplaceSmallFile(const std::u16string& FileName, const std::string& Data);
