#pragma once
// The debug trail's lines (platform/DebugTrail.h), also kept in a small file per user and
// program once the program asks for it: "%LOCALAPPDATA%\echocaster\<program>.log", one line of
// UTF-8 each, "2026-12-17 10:02:13.123 echopoint: <line>". When a line would take the file past
// MaxBytes, the file becomes "<program>.1.log" (replacing the one before) and a new one begins.
// Any thread. A file that cannot be opened or written costs the line and nothing else.
#include <cstddef>
#include <string>

#include "platform/Files.h"

constexpr std::size_t TrailFileMaxBytes = 256 * 1024;

// From now on every trail line of this process goes into Program's file in Folder as well.
void KeepTrailFile(const std::u16string& Program, const std::u16string& Folder = UserDataFolder(),
                   std::size_t MaxBytes = TrailFileMaxBytes);

// From now on no file is kept; the open one is closed.
void EndTrailFile();

// Appends Line to the file, when one is kept.
void WriteTrailFile(const std::u16string& Line) noexcept;
