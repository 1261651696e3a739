#pragma once
// Where echoprobe lies, and the versions of the programs there (their version resources).
#include <optional>
#include <string>

// The folder of echoprobe.exe, without a trailing backslash.
std::u16string OwnFolder();

// echoprobe's own version, "1.0.0"; "?" when its resource cannot be read.
std::string OwnVersion();

// The version of the program of that file name in echoprobe's folder ("?" when its resource
// cannot be read); none when the file is not there.
std::optional<std::string> InstalledVersion(const std::u16string& FileName);
