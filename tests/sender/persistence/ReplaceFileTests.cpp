/*
 * Tests putting one file in the place of another, with an optional backup of the old content.
 * ReplaceFileSafely takes the system function as a parameter, so stubs can provoke its failures;
 * for one particular error code it turns to EmulateReplaceFile, which does the work in separate
 * steps and is also tested directly. The three files hold different contents ("old", "new" and at
 * times "older"), so reading a path tells which file ended up there.
 */
#include <gtest/gtest.h>

#include "sender/persistence/win/ReplaceFile.h"
#include "tests/helpers/TempFolder.h"
#include "tests/helpers/Wine.h"

namespace {

struct TFiles {
  // Declared first because the paths below are built from it in order of declaration. The backup
  // is only a path at the start; no file exists there.
  TTempFolder Folder;
  const std::u16string Target = Folder / u"target.cfg";
  const std::u16string Replacement = Folder / u"target.$$$";
  const std::u16string Backup = Folder / u"target.bak";

  TFiles() {
    WriteWholeFile(Target, "old");
    WriteWholeFile(Replacement, "new");
  }
};

// Stands for a system whose ReplaceFileW cannot remove the replaced file, or fails otherwise.
BOOL WINAPI FailWith1175(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) {
  // Follows the Win32 convention of returning FALSE with the reason in the last error, which is
  // how ReplaceFileSafely tells the two stubs apart. Neither touches a file.
  SetLastError(ERROR_UNABLE_TO_REMOVE_REPLACED);
  return FALSE;
}
BOOL WINAPI FailWithAccessDenied(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

// A missing target is no error here, whereas EmulateReplaceFile refuses it.
TEST(ReplaceFileSafely, WithoutATargetTheReplacementIsMoved) {
  TFiles Files;
  DeleteFileW(Wide(Files.Target));
  EXPECT_TRUE(ReplaceFileSafely(Files.Target, Files.Replacement));
  EXPECT_EQ(ReadWholeFile(Files.Target), "new");
  EXPECT_FALSE(Exists(Files.Replacement));
}

TEST(ReplaceFileSafely, AnExistingTargetIsReplaced) {
  TFiles Files;
  EXPECT_TRUE(ReplaceFileSafely(Files.Target, Files.Replacement));
  EXPECT_EQ(ReadWholeFile(Files.Target), "new");
  EXPECT_FALSE(Exists(Files.Replacement));
  WriteWholeFile(Files.Replacement, "newer");
  // The second round adds a backup: "newer" moves in and the "new" of the first round moves out to
  // it.
  EXPECT_TRUE(ReplaceFileSafely(Files.Target, Files.Replacement, Files.Backup));
  EXPECT_EQ(ReadWholeFile(Files.Target), "newer");
  EXPECT_EQ(ReadWholeFile(Files.Backup), "new");
}

// The stub changes nothing, so the new target, the backup and the vanished replacement are all the
// work of the emulation.
TEST(ReplaceFileSafely, UnableToRemoveTheReplacedFileFallsBackToTheEmulation) {
  TFiles Files;
  EXPECT_TRUE(ReplaceFileSafely(Files.Target, Files.Replacement, Files.Backup, &FailWith1175));
  EXPECT_EQ(ReadWholeFile(Files.Target), "new");
  EXPECT_EQ(ReadWholeFile(Files.Backup), "old");
  EXPECT_FALSE(Exists(Files.Replacement));
}

// An error such as access denied is passed on as a failure, and both files stay as they were.
TEST(ReplaceFileSafely, OtherFailuresAreNotEmulated) {
  TFiles Files;
  EXPECT_FALSE(ReplaceFileSafely(Files.Target, Files.Replacement, {}, &FailWithAccessDenied));
  EXPECT_EQ(ReadWholeFile(Files.Target), "old");
  EXPECT_EQ(ReadWholeFile(Files.Replacement), "new");
}

TEST(EmulateReplaceFile, WithoutATargetFailsWithFileNotFound) {
  TFiles Files;
  DeleteFileW(Wide(Files.Target));
  // Clears any old code, so that the one checked below was set by the call.
  SetLastError(0);
  EXPECT_FALSE(EmulateReplaceFile(Files.Target, Files.Replacement));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(ReadWholeFile(Files.Replacement), "new");
}

TEST(EmulateReplaceFile, WithoutABackup) {
  TFiles Files;
  EXPECT_TRUE(EmulateReplaceFile(Files.Target, Files.Replacement));
  EXPECT_EQ(ReadWholeFile(Files.Target), "new");
  EXPECT_FALSE(Exists(Files.Replacement));
  EXPECT_FALSE(Exists(Files.Backup));
}

// An older file at the backup path does not block the call; its content gives way to "old".
TEST(EmulateReplaceFile, WithABackupThatReplacesAnOlderOne) {
  TFiles Files;
  WriteWholeFile(Files.Backup, "older");
  EXPECT_TRUE(EmulateReplaceFile(Files.Target, Files.Replacement, Files.Backup));
  EXPECT_EQ(ReadWholeFile(Files.Target), "new");
  EXPECT_EQ(ReadWholeFile(Files.Backup), "old");
  EXPECT_FALSE(Exists(Files.Replacement));
}

TEST(EmulateReplaceFile, ATargetThatCannotGo) {
  TFiles Files;
  // Held open without delete sharing: it can neither be deleted nor renamed.
  TUniqueHandle Held(CreateFileW(Wide(Files.Target), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(Held.Valid());
  // The step that fails decides the code. Without a backup the target has to be deleted, which
  // reports that it could not be removed; with a backup it has to be renamed, which reports access
  // denied. Both files survive both calls.
  EXPECT_FALSE(EmulateReplaceFile(Files.Target, Files.Replacement));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNABLE_TO_REMOVE_REPLACED));
  EXPECT_FALSE(EmulateReplaceFile(Files.Target, Files.Replacement, Files.Backup));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  Held.Reset();
  EXPECT_EQ(ReadWholeFile(Files.Target), "old");
  EXPECT_EQ(ReadWholeFile(Files.Replacement), "new");
}

TEST(EmulateReplaceFile, AReplacementThatCannotMove) {
  TFiles Files;
  // With no replacement on disk the first step succeeds and the second fails, which shows what is
  // undone. With a backup the target was only renamed and can be renamed back; without one it was
  // already deleted.
  DeleteFileW(Wide(Files.Replacement));
  EXPECT_FALSE(EmulateReplaceFile(Files.Target, Files.Replacement, Files.Backup));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNABLE_TO_MOVE_REPLACEMENT));
  EXPECT_EQ(ReadWholeFile(Files.Target), "old");  // the backup went back to its place
  EXPECT_FALSE(Exists(Files.Backup));
  EXPECT_FALSE(EmulateReplaceFile(Files.Target, Files.Replacement));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNABLE_TO_MOVE_REPLACEMENT));
  EXPECT_FALSE(Exists(Files.Target));  // without a backup the target is gone
}

FILETIME CreationTime(const std::u16string& Path) {
  TUniqueHandle File(CreateFileW(Wide(Path), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  // Zeroed, so that a file that cannot be opened yields a defined value and a comparison that
  // fails.
  FILETIME Created{};
  GetFileTime(File.Get(), &Created, nullptr, nullptr);
  return Created;
}

TEST(EmulateReplaceFile, KeepsTheCreationTime) {
  if (IsRunningOnWine())
    GTEST_SKIP() << "Wine keeps no creation time of a file's own: it reports one derived from the other file "
                    "times and ignores a creation time set alone, so keeping it shows only on Windows";
  TFiles Files;
  // A date years in the past cannot be mistaken for the creation time of the files made a moment
  // ago.
  FILETIME Old;
  Old.dwHighDateTime = 0x01C0A000;  // 2000-11
  Old.dwLowDateTime = 0;
  {
    // Opened without any sharing, so the handle must be closed by the end of the block before the
    // file is opened again or replaced.
    TUniqueHandle File(CreateFileW(Wide(Files.Target), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(SetFileTime(File.Get(), &Old, nullptr, nullptr));
  }
  // Reads the time back first: if the file system had not kept it, the check after the replacement
  // would say nothing about the emulation.
  const FILETIME Set = CreationTime(Files.Target);
  ASSERT_EQ(CompareFileTime(&Old, &Set), 0);
  EXPECT_TRUE(EmulateReplaceFile(Files.Target, Files.Replacement, Files.Backup));
  const FILETIME Kept = CreationTime(Files.Target);
  EXPECT_EQ(CompareFileTime(&Old, &Kept), 0);
}

}  // namespace
