/*
 * Feeds object texts to the reader and checks the resulting settings or the exact error message.
 * Tables cover the syntax: one of texts that load and one of texts that fail, each run from the
 * same starting state, so that a changed value can be told from an untouched one. Later tests
 * cover what a single line of text cannot show: nested objects, the binary signature, the
 * 4096-byte window, line counting over long texts, the nesting limit and collections. A syntax
 * error leaves the object as it was, wherever in the text it stands.
 */
#include <gtest/gtest.h>

#include <optional>

#include "support/Utf8.h"
#include "tests/sender/persistence/TestObjects.h"

namespace {

// The values expected after a load, kept apart from the class under test so that the cases can be
// written as plain lists.
struct TState {
  bool FilterMessage;
  bool FilterSetPage;
  std::u16string Host;
};

// Every case starts from this state, so that "applied nothing" can be told from the defaults.
constexpr bool StartMessage = true, StartSetPage = false;
// Together with the two switches this differs from a new object, which has both switches true and
// an empty host.
const char16_t* const StartHost = u"start";

// Returns a fresh object for every case, so that no case sees what an earlier one loaded.
TSettingsStandIn Started() {
  TSettingsStandIn Settings;
  Settings.SetFilter_Message(StartMessage);
  Settings.SetFilter_CVAction_Presenter_SetPage(StartSetPage);
  Settings.SetHost(StartHost);
  return Settings;
}

std::string Object(const std::string& Entries) { return "object Settings: TSettings\r\n" + Entries + "end\r\n"; }

struct TCase {
  const char* Title;
  std::string Text;
  TState Expected;
};

// For texts that load without an error but must not change anything.
const TState Unchanged{StartMessage, StartSetPage, StartHost};

// Loading is lenient about meaning and strict about syntax. Names match in any letter case, and
// unknown or dotted names are skipped whatever their value. For a switch, False in any case is
// false and every other identifier tried is true, even Off and nil. A value of the wrong kind,
// such as 0 for a switch or a bare word for the host, leaves the property alone and the entries
// after it still apply. When a name occurs twice, the later entry wins.
TEST(TextReader, TableOfTexts) {
  // Strings are built from pieces: 'it''s' + #32 + 'a'#9'b' gives it's, a space, a, a tab and b.
  // Codes are UTF-16 units taken as given, so #55357#56832 together make one emoji. Quoted bytes
  // go through Windows-1252, where 80 is the euro sign, unless the UTF-8 mark stands first; after
  // the mark an invalid byte becomes U+FFFD. Control characters such as 01 or 0B count as blanks,
  // and nothing after the closing end is looked at.
  const TCase Cases[] = {
      {"one switch", Object("  Filter_Message = False\r\n"), {false, StartSetPage, StartHost}},
      {"all three", Object("  Filter_Message = False\r\n  Filter_CVAction_Presenter_SetPage = True\r\n  Host = 'h'\r\n"),
       {false, true, u"h"}},
      {"names in other letter case", Object("  FILTER_MESSAGE = False\r\n  filter_cvaction_presenter_setpage = True\r\n"
                                            "  hOsT = 'x'\r\n"),
       {false, true, u"x"}},
      {"False in capitals", Object("Filter_Message = FALSE\r\n"), {false, StartSetPage, StartHost}},
      {"false in small letters", Object("Filter_Message = false\r\n"), {false, StartSetPage, StartHost}},
      {"true in mixed letters", Object("Filter_CVAction_Presenter_SetPage = tRuE\r\n"), {StartMessage, true, StartHost}},
      {"another identifier means true", Object("Filter_CVAction_Presenter_SetPage = Yes\r\n"),
       {StartMessage, true, StartHost}},
      {"Off means true as well", Object("Filter_CVAction_Presenter_SetPage = Off\r\n"), {StartMessage, true, StartHost}},
      {"Null means true", Object("Filter_CVAction_Presenter_SetPage = Null\r\n"), {StartMessage, true, StartHost}},
      {"nil means true", Object("Filter_CVAction_Presenter_SetPage = nil\r\n"), {StartMessage, true, StartHost}},
      {"a dotted identifier means true", Object("Filter_CVAction_Presenter_SetPage = a.b\r\n"),
       {StartMessage, true, StartHost}},
      {"unknown names with every kind of value",
       Object("  U1 = Ident\r\n  U2 = 'str'#10\r\n  U3 = 42\r\n  U4 = -1.5e3\r\n  U5 = 2.5s\r\n  U6 = 7c\r\n"
              "  U7 = 1d\r\n  U8 = $FF\r\n  U9 = [a, b]\r\n  U10 = (1 'two' (3) [x])\r\n  U11 = {0A0B}\r\n"
              "  U12 = <item Name = 'x' end item [2] end>\r\n  U13 = True\r\n  U14 = Null\r\n  U15 = 5000000000\r\n"
              "  Host = 'after'\r\n"),
       {StartMessage, StartSetPage, u"after"}},
      {"dotted names are skipped", Object("  Filter_Message.Sub = False\r\n  Font.Host = 'x'\r\n  A.B.C = 1\r\n"), Unchanged},
      {"the later entry wins", Object("  Host = 'first'\r\n  Filter_Message = False\r\n  Host = 'second'\r\n"),
       {false, StartSetPage, u"second"}},
      {"entries in any order", Object("  Host = 'h'\r\n  Filter_CVAction_Presenter_SetPage = True\r\n"),
       {StartMessage, true, u"h"}},
      {"other names in the header", "object Foo: TBar\r\n  Filter_Message = False\r\nend\r\n",
       {false, StartSetPage, StartHost}},
      {"a class name alone", "object TWhatever\r\n  Filter_Message = False\r\nend\r\n", {false, StartSetPage, StartHost}},
      {"keywords in any case", "OBJECT Settings: TSettings\r\n  Filter_Message = False\r\nEnD\r\n",
       {false, StartSetPage, StartHost}},
      {"no entries", Object(""), Unchanged},
      {"blanks of every kind", "\x01object\tSettings\x1f:\x0bTSettings Filter_Message\r=\rFalse\x0c end",
       {false, StartSetPage, StartHost}},
      {"strings joined and doubled apostrophes", Object("  Host = 'it''s' + #32 + 'a'#9'b'\r\n    + ''\r\n"),
       {StartMessage, StartSetPage, u"it's a\tb"}},
      {"codes taken as they are", Object("  Host = #233#8364#55357#56832#0\r\n"),
       {StartMessage, StartSetPage, std::u16string(u"\u00e9\u20ac\U0001F600") + u'\0'}},
      {"quoted characters in the ANSI code page", Object("  Host = 'caf\xE9 \x80'\r\n"),
       {StartMessage, StartSetPage, u"caf\u00e9 \u20ac"}},
      {"UTF-8 mark", "\xEF\xBB\xBF" + Object("  Host = 'caf\xC3\xA9 \xE2\x82\xAC'\r\n"),
       {StartMessage, StartSetPage, u"caf\u00e9 \u20ac"}},
      {"invalid UTF-8 after the mark", "\xEF\xBB\xBF" + Object("  Host = 'a\xFF'\r\n"),
       {StartMessage, StartSetPage, u"a\uFFFD"}},
      {"UTF-8 identifiers", "\xEF\xBB\xBFobject \xC3\x84: T\xC3\x84\r\n  \xC3\x9C = 1\r\n  Host = 'u'\r\nend\r\n",
       {StartMessage, StartSetPage, u"u"}},
      {"a number for a Boolean keeps it, later entries apply", Object("  Filter_Message = 0\r\n  Host = 'h'\r\n"),
       {StartMessage, StartSetPage, u"h"}},
      {"a string for a Boolean keeps it", Object("  Filter_CVAction_Presenter_SetPage = 'True'\r\n"), Unchanged},
      {"an identifier for a string keeps it", Object("  Host = localhost\r\n  Filter_Message = False\r\n"),
       {false, StartSetPage, StartHost}},
      {"a list for a string keeps it", Object("  Host = ('a')\r\n"), Unchanged},
      {"anything after the end is ignored", Object("  Host = 'h'\r\n") + "garbage 'unterminated\r\n\xFF\xFE",
       {StartMessage, StartSetPage, u"h"}},
      {"the empty string", Object("  Host = ''\r\n"), {StartMessage, StartSetPage, u""}},
      {"lines ended by CR alone", "object Settings: TSettings\r  Filter_Message = False\rend\r",
       {false, StartSetPage, StartHost}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Title);
    TSettingsStandIn Settings = Started();
    // Starts at true, so that the check below passes only if the call returned false.
    bool Binary = true;
    EXPECT_NO_THROW(Binary = LoadFromString(Settings, Case.Text));
    EXPECT_FALSE(Binary);
    EXPECT_EQ(Settings.Filter_Message(), Case.Expected.FilterMessage);
    EXPECT_EQ(Settings.Filter_CVAction_Presenter_SetPage(), Case.Expected.FilterSetPage);
    EXPECT_EQ(Settings.Host(), Case.Expected.Host);
  }
}

// One text that must be refused, with the complete message including its line number.
struct TFailure {
  const char* Title;
  std::string Text;
  std::optional<std::string> Message;  // of an EParserError; nothing for an EReadError
};

// Each text carries two valid entries where its kind of error allows it. If the reader applied
// entries while still parsing, the host would read "changed" and the final comparison would fail.
TEST(TextReader, ASyntaxErrorAnywhereAppliesNothing) {
  const std::string Valid = "  Filter_Message = False\r\n  Host = 'changed'\r\n";
  const TFailure Failures[] = {
      {"a missing equals sign", Object(Valid + "  Filter_CVAction_Presenter_SetPage True\r\n"), "'=' expected on line 4"},
      {"an unterminated quote", Object(Valid + "  Host = 'abc\r\n"), "Invalid string constant on line 4"},
      {"a quote at the very end", Object(Valid + "  Host = 'abc"), "Invalid string constant on line 4"},
      {"a missing end", "object Settings: TSettings\r\n" + Valid, "Identifier expected on line 4"},
      // "end" is taken as the value, so the text ends without one.
      {"a missing value", Object(Valid + "  Host =\r\n"), "Identifier expected on line 6"},
      {"a plus without a string", Object(Valid + "  Host = 'a' + b\r\n"), "String expected on line 4"},
      {"a bad number", Object(Valid + "  X = 1.2.3\r\n"), "'1.2.3' is not a valid floating point value on line 4"},
      {"a lone minus", Object(Valid + "  X = -\r\n"), "'-' is not a valid integer value on line 4"},
      {"a lone dollar", Object(Valid + "  X = $\r\n"), "'$' is not a valid integer value on line 4"},
      {"an integer too large", Object(Valid + "  X = 9223372036854775808\r\n"),
       "'9223372036854775808' is not a valid integer value on line 4"},
      {"a code too large", Object(Valid + "  Host = #65536\r\n"), "Invalid string constant on line 4"},
      {"a code without digits", Object(Valid + "  Host = 'a'#\r\n"), "Invalid string constant on line 4"},
      {"odd binary data", Object(Valid + "  X = {ABC}\r\n"), "Invalid binary value on line 4"},
      {"bad binary data", Object(Valid + "  X = {GG}\r\n"), "Invalid binary value on line 4"},
      {"unterminated binary data", Object(Valid + "  X = {00\r\n"), "Invalid binary value on line 5"},
      {"a set without commas", Object(Valid + "  X = [a b]\r\n"), "',' expected on line 4"},
      {"a set of strings", Object(Valid + "  X = ['a']\r\n"), "Identifier expected on line 4"},
      {"an unclosed list", Object(Valid + "  X = (1 2\r\n"), "Invalid property value on line 6"},
      {"an item without the word item", Object(Valid + "  X = <Name = 'a' end>\r\n"), "item expected on line 4"},
      {"an item index that is not a number", Object(Valid + "  X = <item [a] end>\r\n"), "Number expected on line 4"},
      {"a dotted name ending in a dot", Object(Valid + "  A. = 1\r\n"), "Identifier expected on line 4"},
      {"a number as a name", Object(Valid + "  1 = 1\r\n"), "Identifier expected on line 4"},
      {"no object keyword", "objekt Settings: TSettings\r\n" + Valid + "end\r\n", "OBJECT expected on line 1"},
      {"inherited is not read", "inherited Settings: TSettings\r\n" + Valid + "end\r\n", "OBJECT expected on line 1"},
      {"an index after the class name", "object Settings: TSettings [1]\r\n" + Valid + "end\r\n",
       "Identifier expected on line 1"},
      {"a missing class name", "object Settings:\r\n" + Valid + "end\r\n", "Identifier expected on line 2"},
      {"a character outside ASCII in an ANSI text", Object(Valid + "  \xC4 = 1\r\n"), "Identifier expected on line 4"},
      {"a zero byte", Object(Valid + std::string(1, '\0') + "\r\n"), "Identifier expected on line 4"},
      {"a UTF-16 mark, little-endian", "\xFF\xFE" + Object(Valid), "ANSI or UTF8 encoding expected on line 1"},
      {"a UTF-16 mark, big-endian", "\xFE\xFF" + Object(Valid), "ANSI or UTF8 encoding expected on line 1"},
      {"an empty text", "", std::nullopt},
      {"one byte", "o", std::nullopt},
      {"two bytes", "\xFF\xFE", std::nullopt},
      {"three bytes", "\xEF\xBB\xBF", std::nullopt},
      {"four blanks", "    ", "OBJECT expected on line 1"},
  };
  for (const TFailure& Failure : Failures) {
    SCOPED_TRACE(Failure.Title);
    TSettingsStandIn Settings = Started();
    try {
      LoadFromString(Settings, Failure.Text);
      ADD_FAILURE() << "loaded";
    } catch (const EParserError& E) {
      // A case that expects a read error has no message, and the substitute text matches no parser
      // message. The wrong kind of exception therefore fails the case in either handler.
      EXPECT_EQ(Failure.Message.value_or("(a read error)"), E.what());
    } catch (const EReadError& E) {
      EXPECT_FALSE(Failure.Message.has_value()) << E.what();
    }
    // Checked after every case, read errors included.
    EXPECT_EQ(Settings, Started());
  }
}

// A nested object is correct syntax, so parsing does not stop it. The failure comes only when the
// properties are read, and by then those before it have been applied.
TEST(TextReader, PropertiesBeforeANestedObjectApplyThenTheLoadFails) {
  TSettingsStandIn Settings = Started();
  EXPECT_THROW(LoadFromString(Settings, "object Settings: TSettings\r\n  Filter_Message = False\r\n  Host = 'h'\r\n"
                                        "  object Child: TChild\r\n    Filter_Message = True\r\n  end\r\nend\r\n"),
               EReadError);
  // Still false: the True inside the child was not taken for a property of the outer object.
  EXPECT_FALSE(Settings.Filter_Message());
  EXPECT_EQ(Settings.Host(), u"h");
}

// The form is decided by the first four bytes alone. The loaded object equals the source in all
// three values, including the second switch, which started out false.
TEST(TextReader, ATextStartingWithTheSignatureIsBinary) {
  TSettingsStandIn Settings = Started();
  TSettingsStandIn Source;
  Source.SetHost(u"bin");
  EXPECT_TRUE(LoadFromString(Settings, SaveToString(Source, false)));
  EXPECT_EQ(Settings, Source);
  // The signature followed by text is not the text form.
  Settings = Started();
  // After the signature the rest is read as binary data, where the letters of "object" make no
  // sense, so a read error comes instead of a parser error.
  EXPECT_THROW(LoadFromString(Settings, "TPF0" + Object("  Host = 'x'\r\n")), EReadError);
  EXPECT_EQ(Settings.Host(), StartHost);
}

// Builds a Host entry of exactly Length bytes without a line end. The start takes 10 bytes and the
// closing quote 1, so Length must be at least 11; 4095 leaves 4084 letters, the size checked
// below.
std::string LineOf(std::size_t Length) {
  const std::string Start = "  Host = '";
  return Start + std::string(Length - Start.size() - 1, 'h') + "'";
}

TEST(TextReader, LinesMustFitTheWindow) {
  // A line of 4095 bytes and its line feed fill the 4096-byte window exactly.
  TSettingsStandIn Settings = Started();
  EXPECT_NO_THROW(LoadFromString(Settings, Object(LineOf(4095) + "\n")));
  EXPECT_EQ(Settings.Host().size(), 4084u);
  Settings = Started();
  try {
    LoadFromString(Settings, Object(LineOf(4096) + "\n"));
    ADD_FAILURE() << "loaded";
  } catch (const EParserError& E) {
    EXPECT_STREQ(E.what(), "Line too long on line 2");
  }
  EXPECT_EQ(Settings, Started());
  // A first line without a line feed in the window.
  try {
    // The blanks alone overflow the window, so a line need not hold a long token to be too long.
    LoadFromString(Settings, "object Settings: TSettings" + std::string(5000, ' ') + "\nend\n");
    ADD_FAILURE() << "loaded";
  } catch (const EParserError& E) {
    EXPECT_STREQ(E.what(), "Line too long on line 1");
  }
  // The last line may end without a line feed while the window is not full.
  EXPECT_NO_THROW(LoadFromString(Settings, "object Settings: TSettings\n" + LineOf(4000) + "\nend"));
}

TEST(TextReader, LongTextsAcrossManyWindows) {
  // Many lines, a value joined over all of them, binary data over many lines, line numbers
  // counted on past each refill of the window.
  std::string Entries;
  std::u16string Expected;
  Entries += "  Host = ";
  // Every piece ends with a plus and a line break, so the value goes on over 2000 lines. The
  // numbers make the pieces differ: one lost, doubled or swapped at a refill would show in the
  // comparison.
  for (int I = 0; I < 2000; ++I) {
    Entries += "'piece" + std::to_string(I) + "' +\r\n    ";
    Expected += u"piece" + AsciiToUnicode(std::to_string(I));
  }
  // The empty string closes the chain after the last plus. Data is not a property of the settings,
  // so its 500 lines of 32 bytes each must be parsed and skipped.
  Entries += "''\r\n  Data = {\r\n";
  for (int I = 0; I < 500; ++I) Entries += "    00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF\r\n";
  Entries += "  }\r\n";
  TSettingsStandIn Settings = Started();
  EXPECT_NO_THROW(LoadFromString(Settings, Object(Entries)));
  EXPECT_EQ(Settings.Host(), Expected);
  // 1 header line, 2001 lines of the value and its end, 502 lines of data; "Broken" stands on
  // line 2505, and the error is found at the token after it.
  Settings = Started();
  // Also shows that an error at the very end still discards the long Host read before it.
  try {
    LoadFromString(Settings, Object(Entries + "  Broken\r\n"));
    ADD_FAILURE() << "loaded";
  } catch (const EParserError& E) {
    EXPECT_STREQ(E.what(), "'=' expected on line 2506");
  }
  EXPECT_EQ(Settings, Started());
}

TEST(TextReader, NestingIsBounded) {
  TSettingsStandIn Settings = Started();
  // 64 open lists are accepted and closed again, and the Host after them shows that the reader
  // found its way out.
  const std::string Deep = std::string(64, '(') + std::string(64, ')');
  EXPECT_NO_THROW(LoadFromString(Settings, Object("  X = " + Deep + "\r\n  Host = 'deep'\r\n")));
  EXPECT_EQ(Settings.Host(), u"deep");
  try {
    LoadFromString(Settings, Object("  X = \r\n" + std::string(100, '(')));
    ADD_FAILURE() << "loaded";
  } catch (const EParserError& E) {
    EXPECT_STREQ(E.what(), "Nesting too deep on line 3");
  }
}

// Loading a non-empty list of items replaces the items already there. The number in "item [7]" is
// accepted but does not set the position: that item becomes the second. An unknown name inside an
// item is skipped as it is in an object, and Sorted after the list shows that reading goes on with
// the collection's own properties.
TEST(TextReader, CollectionItems) {
  TTestList List;
  List.Add();
  EXPECT_FALSE(LoadFromString(List, "object List: TList\r\n  Caption = 'c'\r\n  items = <\r\n    item\r\n"
                                    "      Name = 'a'\r\n    end\r\n    item [7]\r\n      Enabled = False\r\n"
                                    "      Unknown = 1\r\n    end>\r\n  Sorted = True\r\nend\r\n"));
  EXPECT_EQ(List.Caption(), u"c");
  EXPECT_TRUE(List.Sorted());
  ASSERT_EQ(List.Count(), 2u);  // the item there before is gone
  EXPECT_EQ(List.Item(0).Name(), u"a");
  EXPECT_TRUE(List.Item(0).Enabled());
  // Each item starts from a new TTestItem, so what its entry leaves out keeps the constructed
  // value and nothing carries over from the item before.
  EXPECT_EQ(List.Item(1).Name(), u"");
  EXPECT_FALSE(List.Item(1).Enabled());
  // An empty list of items leaves the items; "Items" in another case is not the items entry.
  EXPECT_FALSE(LoadFromString(List, "object List: TList\r\n  items = <>\r\n  Items = <item end>\r\nend\r\n"));
  // Had the empty list cleared the items the count would be 0, and had "Items" been accepted it
  // would be 1.
  EXPECT_EQ(List.Count(), 2u);
}

}  // namespace
