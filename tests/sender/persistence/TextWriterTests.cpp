/*
 * Pins down the text form of saved objects character by character: quoting, number codes, line
 * breaks, indentation and closing marks. Most cases set properties on a small object, save it with
 * SaveToString and compare the whole result. Two others hand a binary stream built in the test to
 * ObjectBinaryToText. Where a test also reads the text back, it must give the same value or the
 * same bytes, so a change to the writer's layout has to suit the reader too.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "sender/persistence/BinaryToText.h"
#include "sender/persistence/TextToBinary.h"
#include "sender/persistence/WriterExt.h"
#include "tests/sender/persistence/TestObjects.h"

namespace {

// Saves a whole object whose only assigned property is Host, so an expected text is Head, the Host
// line and the closing "end".
std::string HostText(const std::u16string& Host) {
  TSettingsStandIn Settings;
  Settings.SetHost(Host);
  return SaveToString(Settings, true);
}

const std::string Head = "object Settings: TSettings\r\n  Filter_Message = True\r\n"
                         "  Filter_CVAction_Presenter_SetPage = True\r\n";

TEST(TextWriter, QuotedRunsAndCodes) {
  // An apostrophe is not doubled inside the quotes: the run closes, #39 follows, and a new run
  // opens. U+00E9 is 233 in decimal, hence #233.
  EXPECT_EQ(HostText(u"O'Neil caf\u00e9"), Head + "  Host = 'O'#39'Neil caf'#233\r\nend\r\n");
  EXPECT_EQ(HostText(u"'"), Head + "  Host = #39\r\nend\r\n");
  EXPECT_EQ(HostText(u"a\tb\r\n"), Head + "  Host = 'a'#9'b'#13#10\r\nend\r\n");
  // The boundary lies between 0x7F, which stays inside the quotes as it is, and 0x80, which
  // becomes #128.
  EXPECT_EQ(HostText(u" ~\u007f\u0080"), Head + "  Host = ' ~\x7f'#128\r\nend\r\n");
  // Codes are written per UTF-16 unit, not per character: U+1F600 is the pair D83D DE00, which
  // gives #55357#56832.
  EXPECT_EQ(HostText(u"\U0001F600"), Head + "  Host = #55357#56832\r\nend\r\n");
}

TEST(TextWriter, SeventyLettersWrapAfterSixtyFour) {
  // A value that needs more than one line starts on a line of its own, two columns deeper than its
  // property. Here 70 letters split into 64 and 6, and " +" joins the pieces.
  EXPECT_EQ(HostText(std::u16string(70, u'a')),
            Head + "  Host = \r\n    '" + std::string(64, 'a') + "' +\r\n    'aaaaaa'\r\nend\r\n");
}

TEST(TextWriter, SixtyFourStayOnTheLineSixtyFiveDoNot) {
  // The limit is inclusive: 64 units stay beside the property name, while 65 move below it even
  // though only one letter is left over.
  EXPECT_EQ(HostText(std::u16string(64, u'b')), Head + "  Host = '" + std::string(64, 'b') + "'\r\nend\r\n");
  EXPECT_EQ(HostText(std::u16string(65, u'b')),
            Head + "  Host = \r\n    '" + std::string(64, 'b') + "' +\r\n    'b'\r\nend\r\n");
  // The limit counts units of the value, not columns of output: 64 codes of four characters make
  // 256 columns and still stay on one line.
  std::string Codes;
  for (int I = 0; I < 64; ++I) Codes += "#233";
  EXPECT_EQ(HostText(std::u16string(64, u'\u00e9')), Head + "  Host = " + Codes + "\r\nend\r\n");
  EXPECT_EQ(HostText(std::u16string(65, u'\u00e9')), Head + "  Host = \r\n    " + Codes + " +\r\n    #233\r\nend\r\n");
}

TEST(TextWriter, ACodeCountsAsOneUnitOfTheLine) {
  // #1, then 63 letters fill the first line; the run is cut there.
  std::u16string Value(71, u'a');
  // Of the 71 units, the code takes 1 and 63 letters complete the first 64, which leaves 7 letters
  // for the second line. The quotes do not count.
  Value[0] = u'\u0001';
  EXPECT_EQ(HostText(Value),
            Head + "  Host = \r\n    #1'" + std::string(63, 'a') + "' +\r\n    '" + std::string(7, 'a') +
                "'\r\nend\r\n");
  // A value of exactly two lines ends without a plus.
  EXPECT_EQ(HostText(std::u16string(128, u'c')), Head + "  Host = \r\n    '" + std::string(64, 'c') + "' +\r\n    '" +
                                                     std::string(64, 'c') + "'\r\nend\r\n");
}

TEST(TextWriter, StringsSurviveAndTheTextStaysAscii) {
  std::u16string Lone = u"x";
  Lone += static_cast<char16_t>(0xD800);
  // These mix what the writer treats specially: apostrophes alone and in long runs, control
  // characters, characters beyond Latin-1, surrogate pairs, and lengths that wrap several times.
  // The leading null is added as a counted string, since a plain literal starting with it would
  // convert to an empty string.
  const std::u16string Values[] = {
      u"O'Neil caf\u00e9",
      u"tab\there",
      u"''",
      u"\u20ac \u00fc\u00df \u4e2d\u6587 \U0001F600\U0001F680",
      Lone,
      std::u16string(1, u'\0') + u"#+'\r\n\x7f",
      std::u16string(300, u'\u00e9') + std::u16string(100, u'\''),
      std::u16string(1000, u'z'),
  };
  for (const auto& Value : Values) {
    const std::string Text = HostText(Value);
    // The cast matters where char is signed: a byte such as 0xE9 would be negative there and would
    // pass the comparison unnoticed.
    EXPECT_TRUE(std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; }));
    TSettingsStandIn Loaded;
    // False does not mean that loading failed, as the next check finds the value in place.
    EXPECT_FALSE(LoadFromString(Loaded, Text));
    EXPECT_EQ(Loaded.Host(), Value);
  }
}

TEST(TextWriter, CollectionItems) {
  TTestList List;
  List.SetCaption(u"c");
  List.Add();
  List.Add();
  List.Item(0).SetName(u"a");
  List.Item(1).SetName(std::u16string(65, u'n'));
  List.Item(1).SetEnabled(false);
  // The first item shows no Enabled line because the test left that property alone, whereas the
  // second was set to False. The wrapped name is indented from its own property, so it sits deeper
  // here than in the Host cases. The closing ">" joins the last item's "end" and has no line of
  // its own.
  EXPECT_EQ(SaveToString(List, true), "object List: TList\r\n"
                                      "  Caption = 'c'\r\n"
                                      "  items = <\r\n"
                                      "    item\r\n"
                                      "      Name = 'a'\r\n"
                                      "    end\r\n"
                                      "    item\r\n"
                                      "      Name = \r\n"
                                      "        '" + std::string(64, 'n') + "' +\r\n"
                                      "        'n'\r\n"
                                      "      Enabled = False\r\n"
                                      "    end>\r\n"
                                      "end\r\n");
  // An emptied collection is still written, as "<>", rather than left out.
  List.Clear();
  EXPECT_EQ(SaveToString(List, true), "object List: TList\r\n  Caption = 'c'\r\n  items = <>\r\nend\r\n");
}

// Has no properties, so its name is the only possible source of non-ASCII bytes in the output.
class TNonAsciiName : public TPersistent {
public:
  // The bytes C3 84 are the UTF-8 form of U+00C4. The escape \x84 ends before the "n" because that
  // is not a hexadecimal digit.
  std::string_view ClassName() const override { return "T\xC3\x84nderung"; }
  std::span<const TPropInfo> Properties() const override { return {}; }
};

TEST(TextWriter, ByteOrderMarkOnlyForNamesOutsideAscii) {
  // The name is written as raw UTF-8, not as # codes, and the three bytes EF BB BF come before
  // everything else. The object's name is the class name without its "T".
  EXPECT_EQ(SaveToString(TNonAsciiName(), true), "\xEF\xBB\xBFobject \xC3\x84nderung: T\xC3\x84nderung\r\nend\r\n");
}

// Every kind of value the binary form holds, in the layout of the text form.
TEST(TextWriter, EveryValueKind) {
  TMemoryStream Binary;
  TWriterExt W(Binary);
  W.WriteSignature();
  W.WriteStr("TKinds");
  // The object name is empty, so the first line reads "object TKinds" with no name and no colon.
  W.WriteStr("");
  // Each entry is a name followed by its value. The comma operator runs its operands from left to
  // right, so the name always reaches the stream first.
  const auto Entry = [&](const char* Name) { W.WriteStr(Name); };
  // The four integers need different widths: -5 fits in 8 bits, 1000 in 16, -100000 in 32, and
  // 5000000000 exceeds 32 bits.
  Entry("I8"), W.WriteInteger(-5);
  Entry("I16"), W.WriteInteger(1000);
  Entry("I32"), W.WriteInteger(-100000);
  Entry("I64"), W.WriteInteger(5000000000LL);
  Entry("Ext"), W.WriteExtended(1.5);
  // A whole number gets ".0", which keeps it apart from an integer in the text. The suffixes s, c
  // and d below likewise tell single, currency and date values from extended ones.
  Entry("Whole"), W.WriteExtended(100);
  Entry("Sgl"), W.WriteSingle(0.25f);
  Entry("Cur"), W.WriteCurrency(12345);
  Entry("Dat"), W.WriteDate(2.5);
  Entry("Id"), W.WriteIdent("clRed");
  Entry("Nul"), W.WriteIdent("Null");
  Entry("Ni"), W.WriteIdent("nil");
  // A set is a run of names closed by an empty one, so the empty set in the next entry consists of
  // the closing name alone.
  Entry("Set"), W.WriteValue(TValueType::vaSet), W.WriteStr("a"), W.WriteStr("b"), W.WriteStr("");
  Entry("Empty"), W.WriteValue(TValueType::vaSet), W.WriteStr("");
  Entry("Bin"), W.WriteBinary(TBytes{0x00, 0xAB, 0x1F});
  // 33 bytes are 66 digits, one byte more than the 64 digits of a line, so the data moves below
  // the brace and "11" is left for the last line.
  Entry("LongBin"), W.WriteBinary(TBytes(33, 0x11));
  Entry("List"), W.WriteListBegin(), W.WriteInteger(1), W.WriteString(u"x"), W.WriteListBegin(), W.WriteListEnd(),
      W.WriteListEnd();
  // The integer ahead of the item's list becomes the "[3]" after "item". The first list end closes
  // the item, the second the collection.
  Entry("Coll"), W.WriteValue(TValueType::vaCollection), W.WriteInteger(3), W.WriteListBegin(), Entry("A"),
      W.WriteBoolean(true), W.WriteListEnd(), W.WriteListEnd();
  // Closes the properties of TKinds; the child objects follow. The child needs two ends itself,
  // one for its properties and one for its own empty list of children, and the end after it closes
  // the root's children.
  W.WriteListEnd();
  W.WriteStr("TChild"), W.WriteStr("Child"), Entry("B"), W.WriteBoolean(false), W.WriteListEnd(), W.WriteListEnd();
  W.WriteListEnd();
  // Writing left the position at the end, so the converter would find nothing to read without
  // this.
  Binary.SetPosition(0);
  const std::string Text = ObjectBinaryToText(Binary);
  EXPECT_EQ(Text, "object TKinds\r\n"
                  "  I8 = -5\r\n"
                  "  I16 = 1000\r\n"
                  "  I32 = -100000\r\n"
                  "  I64 = 5000000000\r\n"
                  "  Ext = 1.5\r\n"
                  "  Whole = 100.0\r\n"
                  "  Sgl = 0.25s\r\n"
                  "  Cur = 12345c\r\n"
                  "  Dat = 2.5d\r\n"
                  "  Id = clRed\r\n"
                  "  Nul = Null\r\n"
                  "  Ni = nil\r\n"
                  "  Set = [a, b]\r\n"
                  "  Empty = []\r\n"
                  "  Bin = {00AB1F}\r\n"
                  "  LongBin = {\r\n"
                  "    " + std::string(64, '1') + "\r\n"
                  "    11}\r\n"
                  "  List = (\r\n"
                  "    1\r\n"
                  "    'x'\r\n"
                  "    ())\r\n"
                  "  Coll = <\r\n"
                  "    item [3]\r\n"
                  "      A = True\r\n"
                  "    end>\r\n"
                  "  object Child: TChild\r\n"
                  "    B = False\r\n"
                  "  end\r\n"
                  "end\r\n");
  // And the text reads back to the same binary form.
  TMemoryStream TextStream(TBytes(Text.begin(), Text.end()));
  TMemoryStream Again;
  ObjectTextToBinary(TextStream, Again, &Cp1252ToUnicode);
  // Comparing bytes rather than values also proves that the kind and width of each value came
  // back, not just its amount.
  EXPECT_EQ(Bytes(Again), Bytes(Binary));
}

TEST(TextWriter, UnknownTagFails) {
  // After the signature come the class name "T", an empty object name and the property name "X",
  // each with its length in front. That puts 22 where the tag of the value is expected.
  TMemoryStream Binary(TBytes{'T', 'P', 'F', '0', 1, 'T', 0, 1, 'X', 22});
  EXPECT_THROW(ObjectBinaryToText(Binary), EReadError);
}

}  // namespace
