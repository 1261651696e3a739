/*
 * Tests of the helpers that make folders, tell files from folders, and read or replace a small
 * file. Each test works in a temporary folder of its own, with real files and folders. What
 * ForceDirectories made is checked through IsFolder, which asks Windows directly and not through
 * the code under test.
 */
#include <gtest/gtest.h>

#include "platform/Files.h"
#include "support/win/CodePage.h"
#include "tests/helpers/TempFolder.h"

namespace {

bool IsFolder(const std::u16string& Path) {
  const DWORD Attributes = GetFileAttributesW(Wide(Path));
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TEST(Files, ForceDirectoriesCreatesEveryMissingLevel) {
  TTempFolder Folder;
  // The chain ends in a backslash here and without one in the a\b\c call below; both spellings
  // must create the last level too.
  const std::u16string Chain = Folder / u"Cantivo\\Remote Sender\\";
  EXPECT_TRUE(ForceDirectories(Chain));
  EXPECT_TRUE(IsFolder(Folder / u"Cantivo\\Remote Sender"));
  EXPECT_TRUE(ForceDirectories(Chain));  // all there already
  EXPECT_TRUE(ForceDirectories(Folder / u"a\\b\\c"));
  EXPECT_TRUE(IsFolder(Folder / u"a\\b\\c"));
}

TEST(Files, ForceDirectoriesFailsWhereAFileIsInTheWay) {
  TTempFolder Folder;
  WriteWholeFile(Folder / u"file", "x");
  EXPECT_FALSE(ForceDirectories(Folder / u"file\\below\\"));
  EXPECT_FALSE(FileExists(Folder / u"file\\below"));
}

TEST(Files, FileExistsOnlyForFiles) {
  TTempFolder Folder;
  WriteWholeFile(Folder / u"file", "");
  EXPECT_TRUE(FileExists(Folder / u"file"));
  EXPECT_FALSE(FileExists(Folder / u"missing"));
  ASSERT_TRUE(ForceDirectories(Folder / u"folder"));
  EXPECT_FALSE(FileExists(Folder / u"folder"));
}

TEST(Files, ASmallFileIsReplacedWholeOrNotAtAll) {
  TTempFolder Folder;
  const std::u16string Hall = Folder / u"hall.txt";
  EXPECT_EQ(ReadSmallFile(Hall), std::nullopt);
  EXPECT_TRUE(ReplaceSmallFile(Hall, "first\n"));
  // 40000 characters over a six-character file: the longer content has to come back complete.
  EXPECT_TRUE(ReplaceSmallFile(Hall, std::string(40000, 'x')));
  EXPECT_EQ(ReadSmallFile(Hall), std::string(40000, 'x'));
  EXPECT_FALSE(Exists(Folder / u"hall.txt.new"));
  // Replacing a file does not make its folder: the call fails and leaves nothing behind.
  EXPECT_FALSE(ReplaceSmallFile(Folder / u"missing\\hall.txt", "lost"));
  EXPECT_FALSE(Exists(Folder / u"missing"));
}

}  // namespace
