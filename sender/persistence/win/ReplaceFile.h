#pragma once
// Safe replacement of a file: the system's replace call, and an emulation of it for when the
// system cannot remove the replaced file. An empty Backup means no backup.
#include <windows.h>

#include <string>

// The replace call as ReplaceFileSafely makes it (ReplaceFileW's parameters).
using TReplaceFileCall = BOOL(WINAPI*)(LPCWSTR Replaced, LPCWSTR Replacement, LPCWSTR Backup, DWORD Flags,
                                       LPVOID Exclude, LPVOID Reserved);

// Without a Target, Replacement is moved there. Otherwise ReplaceFileW (write-through); when
// that fails with ERROR_UNABLE_TO_REMOVE_REPLACED, EmulateReplaceFile. True on success.
bool ReplaceFileSafely(const std::u16string& Target, const std::u16string& Replacement,
                       const std::u16string& Backup = {});
// The same with another replace call in place of ReplaceFileW.
bool ReplaceFileSafely(const std::u16string& Target, const std::u16string& Replacement,
                       const std::u16string& Backup, TReplaceFileCall ReplaceCall);

// Target goes (deleted, or moved to Backup), Replacement takes its name and Target's creation
// time. On failure returns false with the thread's last error set: ERROR_FILE_NOT_FOUND (no
// Target), ERROR_ACCESS_DENIED (Target could not become Backup), ERROR_UNABLE_TO_REMOVE_REPLACED
// (Target could not be deleted), ERROR_UNABLE_TO_MOVE_REPLACEMENT (Replacement could not be
// moved; a Backup is moved back to Target).
bool EmulateReplaceFile(const std::u16string& Target, const std::u16string& Replacement,
                        const std::u16string& Backup = {});
