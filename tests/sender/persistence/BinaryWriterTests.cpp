/*
 * Checks the byte form of saved objects at two levels: TWriterExt calls that each emit one value,
 * and SaveToString with false, which runs a whole object through WriteObjectToStream. Expected
 * bytes are spelled out by hand instead of being read back, so a change of the format shows here
 * even if reader and writer change together. Each test starts with a fresh memory stream or
 * object.
 */
#include <gtest/gtest.h>

#include "sender/persistence/WriterExt.h"
#include "tests/sender/persistence/TestObjects.h"

namespace {

// One length byte and the text, as names are written.
std::string Str(std::string_view Text) {
  // The length has to fit the single byte: a text of 256 bytes would get the length 0. The names
  // used here are far shorter.
  std::string Bytes(1, static_cast<char>(Text.size()));
  return Bytes.append(Text);
}

// The tag depends on content and length. ASCII up to 255 characters takes 06 and one length byte,
// 256 takes 0C and four (00 01 00 00, low byte first), and anything beyond ASCII takes 12 with a
// count of UTF-16 units: é is one unit and the emoji two, hence 3.
TEST(BinaryWriter, StringTags) {
  const struct {
    std::u16string Value;
    // Encodings that contain zero bytes are built with an explicit length, since a plain literal
    // would end at its first zero.
    std::string Encoded;
  } Cases[] = {
      {u"abc", "\x06\x03" "abc"},
      {std::u16string(255, u'x'), "\x06\xFF" + std::string(255, 'x')},
      {std::u16string(256, u'x'), std::string("\x0C\x00\x01\x00\x00", 5) + std::string(256, 'x')},
      {u"\u00e9\U0001F600", std::string("\x12\x03\x00\x00\x00\xE9\x00\x3D\xD8\x00\xDE", 11)},
  };
  for (const auto& Case : Cases) {
    TMemoryStream Stream;
    TWriterExt(Stream).WriteString(Case.Value);
    EXPECT_EQ(Bytes(Stream), Case.Encoded);
  }
}

TEST(BinaryWriter, DefaultsAndStoredFlags) {
  TRules Rules;  // WithDefault holds its default; NotStored and Hidden are never written
  Rules.SetHidden(u"secret");
  // WithDefault still equals its default and Text is empty, so both are left out. NoDefault is
  // written although it was not touched, as it has no default to compare with.
  EXPECT_EQ(SaveToString(Rules, false), "TPF0" + Str("TRules") + Str("Rules") + Str("NoDefault") + '\x09' +
                                            std::string(2, '\0'));
  Rules.SetWithDefault(false);
  Rules.SetNoDefault(false);
  Rules.SetNotStored(false);
  Rules.SetText(u"t");
  EXPECT_EQ(SaveToString(Rules, false), "TPF0" + Str("TRules") + Str("Rules") + Str("WithDefault") + '\x08' +
                                            Str("NoDefault") + '\x08' + Str("Text") + "\x06\x01t" +
                                            std::string(2, '\0'));
}

// In the expected bytes 01 opens an item and 00 closes it, one more 00 closes the list, and the
// last two close the object. A value left at its default is missing from its item: Enabled from
// the first, the empty Name from the second.
TEST(BinaryWriter, CollectionItemsFollowTheOwnProperties) {
  TTestList List;
  List.SetCaption(u"c");
  List.Add();
  static_cast<TTestItem&>(List.Add()).SetEnabled(false);
  List.Item(0).SetName(u"a");
  EXPECT_EQ(SaveToString(List, false), "TPF0" + Str("TList") + Str("List") + Str("Caption") + "\x06\x01" "c" +
                                           Str("items") + "\x0E" + "\x01" + Str("Name") + "\x06\x01" "a" +
                                           std::string(1, '\0') + "\x01" + Str("Enabled") + "\x08" +
                                           std::string(1, '\0') + std::string(1, '\0') + std::string(2, '\0'));
  // The items entry is written even for an empty collection, as 0E followed at once by the byte
  // that closes the list.
  List.Clear();
  List.SetCaption(u"");
  EXPECT_EQ(SaveToString(List, false),
            "TPF0" + Str("TList") + Str("List") + Str("items") + "\x0E" + std::string(3, '\0'));
}

// The values sit at the edges of the ranges: -128 still fits one byte, 128 needs two, -32769 four
// and 2147483648 eight. The bytes are stored low byte first.
TEST(BinaryWriter, SmallestIntegerTag) {
  const struct {
    std::int64_t Value;
    std::string Encoded;
  } Cases[] = {
      {0, std::string("\x02\x00", 2)},
      {-128, "\x02\x80"},
      {128, std::string("\x03\x80\x00", 3)},
      {-32769, std::string("\x04\xFF\x7F\xFF\xFF", 5)},
      {2147483648LL, std::string("\x13\x00\x00\x00\x80\x00\x00\x00\x00", 9)},
  };
  for (const auto& Case : Cases) {
    TMemoryStream Stream;
    TWriterExt(Stream).WriteInteger(Case.Value);
    EXPECT_EQ(Bytes(Stream), Case.Encoded) << Case.Value;
  }
}

// The four special words are matched in any letter case and shrink to one tag byte each; any other
// identifier becomes 07, a length byte and its text.
TEST(BinaryWriter, IdentifiersWithTagsOfTheirOwn) {
  TMemoryStream Stream;
  TWriterExt Writer(Stream);
  for (const char* Ident : {"FALSE", "true", "NULL", "Nil", "other"}) Writer.WriteIdent(Ident);
  EXPECT_EQ(Bytes(Stream), std::string("\x08\x09\x00\x0D\x07\x05other", 11));
}

// The length byte and the number of bytes written must agree after the cut, or a reader would lose
// its place.
TEST(BinaryWriter, NamesAreCutAt255Bytes) {
  TMemoryStream Stream;
  TWriterExt(Stream).WriteStr(std::string(300, 'n'));
  EXPECT_EQ(Bytes(Stream), "\xFF" + std::string(255, 'n'));
}

}  // namespace
