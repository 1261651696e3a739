/*
 * Saves and loads settings through real files in a temporary folder, which is how the Windows side
 * of persistence is checked: the temporary file, the replacement of the target, sharing modes and
 * error codes. SaveObjectToFile first writes a neighbour of the target with the extension .$$$ and
 * then puts it in the target's place, so most save tests look at both paths afterwards. Failures
 * come in two kinds: a replacement that fails returns false and sets the last error, while trouble
 * with creating or writing the temporary file throws.
 */
#include <gtest/gtest.h>

#include "sender/persistence/win/ObjectFile.h"
#include "support/win/CodePage.h"
#include "tests/helpers/TempFolder.h"
#include "tests/sender/persistence/TestObjects.h"

namespace {

// Text form of a TSettingsStandIn as constructed. Both switches appear although unchanged, because
// they declare no default; the empty Host is left out.
const std::string Constructed = "object Settings: TSettings\r\n  Filter_Message = True\r\n"
                                "  Filter_CVAction_Presenter_SetPage = True\r\nend\r\n";

// With nothing to replace, the save still goes through the temporary file, which must be gone
// afterwards.
TEST(ObjectFile, SavingWithoutATargetMovesTheTemporaryFileIntoPlace) {
  TTempFolder Folder;
  EXPECT_TRUE(SaveObjectToFile(TSettingsStandIn(), Folder / u"RemoteSender.cfg", true));
  EXPECT_EQ(ReadWholeFile(Folder / u"RemoteSender.cfg"), Constructed);
  EXPECT_FALSE(Exists(Folder / u"RemoteSender.$$$"));
}

TEST(ObjectFile, SavingOverAFileReplacesItAndLeavesNoTemporaryFile) {
  TTempFolder Folder;
  WriteWholeFile(Folder / u"RemoteSender.cfg", "old content");
  // A leftover from an earlier run must neither block the save nor mix with the new content.
  WriteWholeFile(Folder / u"RemoteSender.$$$", "left from before");
  TSettingsStandIn Settings;
  Settings.SetHost(u"pc");
  EXPECT_TRUE(SaveObjectToFile(Settings, Folder / u"RemoteSender.cfg", true));
  EXPECT_EQ(ReadWholeFile(Folder / u"RemoteSender.cfg"), SaveToString(Settings, true));
  EXPECT_FALSE(Exists(Folder / u"RemoteSender.$$$"));
}

// Here the data was written completely and only the last step failed, so the temporary file is
// kept as the one copy of the new settings.
TEST(ObjectFile, AReplacementThatFailsSaysWhyAndLeavesTheWholeTemporaryFile) {
  TTempFolder Folder;
  // A folder with the target's name cannot be replaced by a file.
  ASSERT_TRUE(CreateDirectoryW(Wide(Folder / u"RemoteSender.cfg"), nullptr));
  // Cleared first, so that a code found afterwards must come from the save.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(SaveObjectToFile(TSettingsStandIn(), Folder / u"RemoteSender.cfg", true));
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(ReadWholeFile(Folder / u"RemoteSender.$$$"), Constructed);
}

TEST(ObjectFile, ATemporaryFileThatCannotBeCreatedLeavesTheTarget) {
  TTempFolder Folder;
  WriteWholeFile(Folder / u"RemoteSender.cfg", "old content");
  {
    // Someone holds the temporary file without sharing it.
    TUniqueHandle Held(CreateFileW(Wide(Folder / u"RemoteSender.$$$"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    // If the handle were invalid, nothing would block the save and the test would prove nothing.
    ASSERT_TRUE(Held.Valid());
    try {
      SaveObjectToFile(TSettingsStandIn(), Folder / u"RemoteSender.cfg", true);
      ADD_FAILURE() << "saved";
    } catch (const EOSError& E) {
      EXPECT_EQ(E.ErrorCode(), static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
      // rfind with position 0 tests for a prefix. Only this part of the message is fixed by the
      // test; what follows it is left open.
      EXPECT_EQ(E.Message().rfind(u"Cannot create file \"" + (Folder / u"RemoteSender.$$$") + u"\". ", 0), 0u);
    }
  }
  // The target is read once the block has closed the handle. Closing it does not delete the
  // temporary file, which is why it is removed before a folder takes its name.
  EXPECT_EQ(ReadWholeFile(Folder / u"RemoteSender.cfg"), "old content");
  // A folder in the temporary file's place.
  DeleteFileW(Wide(Folder / u"RemoteSender.$$$"));
  ASSERT_TRUE(CreateDirectoryW(Wide(Folder / u"RemoteSender.$$$"), nullptr));
  EXPECT_THROW(SaveObjectToFile(TSettingsStandIn(), Folder / u"RemoteSender.cfg", true), EOSError);
  EXPECT_EQ(ReadWholeFile(Folder / u"RemoteSender.cfg"), "old content");
}

// An object whose value cannot be read: writing the temporary file fails halfway.
class TBroken : public TPersistent {
public:
  // Saving has to read the property, so the exception comes up after the temporary file has been
  // opened.
  bool Value() const { throw Exception(u"broken"); }
  void SetValue(bool) {}
  std::string_view ClassName() const override { return "TBroken"; }
  std::span<const TPropInfo> Properties() const override;
};
// The table takes pointers to members of TBroken and therefore stands after the class, with
// Properties defined below it.
constexpr TPropInfo BrokenProperties[] = {BooleanProperty<&TBroken::Value, &TBroken::SetValue>("Value")};
std::span<const TPropInfo> TBroken::Properties() const { return BrokenProperties; }

// The partial temporary file goes too: it would be read in place of a settings file deleted later.
TEST(ObjectFile, AWriteThatFailsLeavesTheTargetAndNoTemporaryFile) {
  TTempFolder Folder;
  WriteWholeFile(Folder / u"RemoteSender.cfg", "old content");
  for (bool AsText : {true, false}) {
    // Put back in every pass, so that its absence at the end shows that the failed save removed
    // it, in either form.
    WriteWholeFile(Folder / u"RemoteSender.$$$", "left from before");
    try {
      SaveObjectToFile(TBroken(), Folder / u"RemoteSender.cfg", AsText);
      ADD_FAILURE() << "saved";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), u"broken");
    }
    EXPECT_EQ(ReadWholeFile(Folder / u"RemoteSender.cfg"), "old content");
    EXPECT_FALSE(Exists(Folder / u"RemoteSender.$$$"));
  }
}

// The dot in the folder name dir.x must not count as the start of an extension. Were it cut there,
// the temporary file would be dir.$$$ beside the folder, and the obstacle set up below would not
// be hit.
TEST(ObjectFile, TheTemporaryNameTakesTheExtensionsPlace) {
  TTempFolder Folder;
  ASSERT_TRUE(CreateDirectoryW(Wide(Folder / u"dir.x"), nullptr));
  // Without an extension ".$$$" is appended: a folder of that name makes the save fail.
  ASSERT_TRUE(CreateDirectoryW(Wide(Folder / u"dir.x\\plain.$$$"), nullptr));
  EXPECT_THROW(SaveObjectToFile(TSettingsStandIn(), Folder / u"dir.x\\plain", true), EOSError);
  // Same folder and again no extension, but nothing in the way: the save succeeds, so the failure
  // above came from the obstacle.
  SaveObjectToFile(TSettingsStandIn(), Folder / u"dir.x\\other", true);
  EXPECT_EQ(ReadWholeFile(Folder / u"dir.x\\other"), Constructed);
  EXPECT_FALSE(Exists(Folder / u"dir.x\\other.$$$"));
}

// The load returns true for the binary form and false for text. The host holds an apostrophe, an
// accented letter and a character outside the basic plane, each of which needs care in at least
// one form.
TEST(ObjectFile, LoadTellsTheForm) {
  TTempFolder Folder;
  TSettingsStandIn Source;
  Source.SetFilter_Message(false);
  Source.SetHost(u"O'Neil caf\u00e9 \U0001F600");
  for (bool AsText : {true, false}) {
    // The second pass saves the binary form over the text file of the first, so the form is
    // recognised from the content and not from the name.
    SaveObjectToFile(Source, Folder / u"settings.cfg", AsText);
    TSettingsStandIn Loaded;
    EXPECT_EQ(LoadObjectFromFile(Loaded, Folder / u"settings.cfg"), !AsText);
    EXPECT_EQ(Loaded, Source);
  }
}

TEST(ObjectFile, ASyntaxErrorNamesTheFile) {
  TTempFolder Folder;
  WriteWholeFile(Folder / u"broken.cfg", "object Settings: TSettings\r\n  Filter_Message = False\r\n  Host 'x'\r\nend\r\n");
  TSettingsStandIn Settings;
  try {
    LoadObjectFromFile(Settings, Folder / u"broken.cfg");
    ADD_FAILURE() << "loaded";
  } catch (const EParserError& E) {
    // The file name follows on a line of its own, without its folder.
    EXPECT_EQ(E.Message(), u"'=' expected on line 3\r\nbroken.cfg");
  }
  EXPECT_EQ(Settings, TSettingsStandIn());
  // Other errors pass unchanged.
  WriteWholeFile(Folder / u"short.cfg", "obj");
  // Three bytes are too few to tell the form, which is a read error and not a parser error.
  EXPECT_THROW(LoadObjectFromFile(Settings, Folder / u"short.cfg"), EReadError);
}

TEST(ObjectFile, AMissingFileFailsWithTheOpenError) {
  TTempFolder Folder;
  TSettingsStandIn Settings;
  try {
    LoadObjectFromFile(Settings, Folder / u"missing.cfg");
    ADD_FAILURE() << "loaded";
  } catch (const EOSError& E) {
    // The system's code has to survive in the exception, so that a caller can tell a missing file
    // from one that is locked.
    EXPECT_EQ(E.ErrorCode(), static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
  }
}

TEST(ObjectFile, TextWithoutAMarkIsReadInTheAnsiCodePage) {
  TTempFolder Folder;
  WriteWholeFile(Folder / u"ansi.cfg", "object Settings: TSettings\r\n  Host = 'caf\xE9 \x80'\r\nend\r\n");
  TSettingsStandIn Settings;
  LoadObjectFromFile(Settings, Folder / u"ansi.cfg");
  // The expected text is converted with the code page of the machine, so the test holds on any
  // Windows; the exact characters are compared only under 1252.
  EXPECT_EQ(Settings.Host(), AnsiToUnicode("caf\xE9 \x80"));
  if (GetACP() == 1252) {
    EXPECT_EQ(Settings.Host(), u"caf\u00e9 \u20ac");
  }
}

TEST(ObjectFile, OthersMayReadTheFileMeanwhileButNotWrite) {
  TTempFolder Folder;
  SaveObjectToFile(TSettingsStandIn(), Folder / u"settings.cfg", true);
  TSettingsStandIn Settings;
  {
    TUniqueHandle Reader(CreateFileW(Wide(Folder / u"settings.cfg"), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(Reader.Valid());
    EXPECT_NO_THROW(LoadObjectFromFile(Settings, Folder / u"settings.cfg"));
  }
  // The writer itself allows reading and writing by others. The load can therefore fail only
  // because its own open does not tolerate a handle with write access.
  TUniqueHandle Writer(CreateFileW(Wide(Folder / u"settings.cfg"), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(Writer.Valid());
  EXPECT_THROW(LoadObjectFromFile(Settings, Folder / u"settings.cfg"), EOSError);
}

}  // namespace
