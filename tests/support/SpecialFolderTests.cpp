// The Windows half of the special-folder rule: the shell's own folder.
#include <gtest/gtest.h>
#include <windows.h>

#include "support/win/CodePage.h"
#include "support/win/DUtilWin.h"

namespace {

TEST(SpecialFolder, LocalAppDataIsTheShellsFolderWithABackslash) {
  const std::u16string Shell = ShellFolderPath(FolderLocalAppData);
  ASSERT_FALSE(Shell.empty());
  EXPECT_EQ(GetLocalAppDataFolder(), Shell + u"\\");
  const DWORD Attributes = GetFileAttributesW(Wide(Shell));
  EXPECT_NE(Attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(Attributes & FILE_ATTRIBUTE_DIRECTORY) << "not a folder";
}

}  // namespace
