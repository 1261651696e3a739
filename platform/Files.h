#pragma once
// Small file-system tests and steps the settings and the safe save rely on.
#include <string>

// True when FileName names an existing file (not a folder).
bool FileExists(const std::u16string& FileName);

// Creates every missing folder of Path (a trailing backslash is allowed). True when the whole
// chain exists afterwards.
bool ForceDirectories(const std::u16string& Path);
