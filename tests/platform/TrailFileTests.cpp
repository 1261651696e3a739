/*
 * Tests of the log file that keeps the debug trail. KeepTrailFile names the program and the
 * folder, DebugTrail then writes lines, and EndTrailFile ends the keeping; the tests read the
 * files back and check stamp, encoding, rotation and failure. The sink and the trail file are set
 * for the whole process, so the fixture puts both back after each test.
 */
#include <gtest/gtest.h>

#include <regex>

#include "platform/DebugTrail.h"
#include "platform/TrailFile.h"
#include "tests/helpers/TempFolder.h"

namespace {

// The trail's lines go to the test, not to a debugger; the file is kept in a folder of the test.
class TrailFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    Before = SetDebugTrailSink([](const std::u16string&) {});
  }
  void TearDown() override {
    EndTrailFile();
    SetDebugTrailSink(Before);
  }

  // Returns only lines closed by CR LF: "a\r\nb" gives just "a". A missing file gives no lines.
  static std::vector<std::string> Lines(const std::u16string& Path) {
    std::vector<std::string> Found;
    const std::string Text = ReadWholeFile(Path).value_or("");
    for (std::size_t Start = 0, End; (End = Text.find("\r\n", Start)) != std::string::npos; Start = End + 2)
      Found.push_back(Text.substr(Start, End - Start));
    return Found;
  }

  TDebugTrailSink Before;
  TTempFolder Folder;
};

TEST_F(TrailFileTest, EachLineHasItsTimeAndProgramInUtf8) {
  KeepTrailFile(u"echopoint", Folder / u"user\\");  // the folder is made
  DebugTrail(u"TCVUDPReceiver: listening on 198.18.0.2");
  DebugTrail(u"Gr\u00fc\u00dfe");
  const std::vector<std::string> Written = Lines(Folder / u"user\\echopoint.log");
  ASSERT_EQ(Written.size(), 2u);
  const std::regex Stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} echopoint: )");
  EXPECT_TRUE(std::regex_search(Written[0], Stamp)) << Written[0];
  // The stamp takes 24 characters: 10 for the date, a space, 12 for the time with milliseconds,
  // and a space.
  EXPECT_EQ(Written[0].substr(24), "echopoint: TCVUDPReceiver: listening on 198.18.0.2");
  // The octal bytes are the UTF-8 forms of the two letters. An octal escape ends after three
  // digits, so the final e stays a letter.
  EXPECT_EQ(Written[1].substr(24), "echopoint: Gr\303\274\303\237e");
}

TEST_F(TrailFileTest, RotatesAtItsSizeKeepingTheHalfBefore) {
  constexpr std::size_t Max = 400;
  KeepTrailFile(u"echocaster", Folder / u"", Max);
  for (int I = 0; I < 30; ++I) DebugTrail(u"line " + AsciiToUnicode(std::to_string(I)));
  const std::vector<std::string> Older = Lines(Folder / u"echocaster.1.log"), Newer = Lines(Folder / u"echocaster.log");
  ASSERT_FALSE(Older.empty());
  ASSERT_FALSE(Newer.empty());
  EXPECT_EQ(Newer.back().substr(36), "line 29");
  // The two halves hold the last lines without a gap: the rest went with earlier rotations.
  const int First = std::stoi(Older.front().substr(41));
  // Position 41 is 24 + 12 + 5, just past "line ", so First is the number of the oldest line kept.
  // Were it 17, the two files would have to hold 13 lines.
  EXPECT_EQ(static_cast<int>(Older.size() + Newer.size()), 30 - First);
  for (const std::u16string& File : {Folder / u"echocaster.1.log", Folder / u"echocaster.log"})
    EXPECT_LE(ReadWholeFile(File)->size(), Max);
}

TEST_F(TrailFileTest, AFileThatCannotBeWrittenCostsTheLineAndNothingElse) {
  // A plain file bears the name the log folder would need, so the folder cannot be made.
  WriteWholeFile(Folder / u"in the way", "x");
  KeepTrailFile(u"echopoint", Folder / u"in the way\\");
  DebugTrail(u"lost");
  EXPECT_FALSE(Exists(Folder / u"in the way\\echopoint.log"));
  KeepTrailFile(u"echopoint", Folder / u"");
  DebugTrail(u"kept");
  // Only "kept" is there: the lost line is not written later.
  EXPECT_EQ(Lines(Folder / u"echopoint.log").size(), 1u);
}

}  // namespace
