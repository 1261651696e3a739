/*
 * Checks conversion between UTF-16 and UTF-8, with two ways of treating bad input: the strict
 * decoder gives no result at all, while the replacing one puts U+FFFD in place of the bad bytes
 * and carries on.
 */
#include <gtest/gtest.h>

#include "support/Utf8.h"

namespace {

std::optional<std::u16string> Decode(std::string_view S) {
  return Utf8DecodeStrict(reinterpret_cast<const std::uint8_t*>(S.data()), S.size());
}

TEST(Utf8, EncodesEachLength) {
  EXPECT_EQ(Utf8Encode(u"A\u00e9\u20ac\U0001F600"), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Utf8, LoneSurrogatesBecomeReplacementCharacters) {
  // A surrogate without its partner becomes EF BF BD, the encoding of U+FFFD, and the character
  // after it is kept.
  EXPECT_EQ(Utf8Encode(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf8Encode(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(Utf8, DecodesWhatItEncodes) {
  const std::u16string Text = u"\u0000zero \u00ff \uffff \U00010000 \U0010FFFF";
  const std::string Bytes = Utf8Encode(Text);
  EXPECT_EQ(Decode(Bytes), Text);
}

TEST(Utf8, RejectsInvalidSequences) {
  // In order: a stray continuation byte, a cut-off sequence, a wrong second byte, two overlong
  // forms, an encoded surrogate, another overlong form, a five-byte form, and a byte that UTF-8
  // never uses.
  const std::string_view Bad[] = {"\x80",         "\xC3",         "\xC3\x28",         "\xC1\xBF",
                                  "\xE0\x80\xAF", "\xED\xBF\xBF", "\xF0\x8F\xBF\xBF", "\xF8\x88\x80\x80\x80",
                                  "\xFF"};
  for (auto S : Bad) EXPECT_FALSE(Decode(S).has_value()) << testing::PrintToString(std::string(S));
}

TEST(Utf8, ReplacingDecodeGivesEachByteOfABadSequenceAReplacement) {
  const struct {
    std::string_view Bytes;
    std::u16string Text;
  } Cases[] = {
      {"", u""},
      {"A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"A\u00e9\u20ac\U0001F600"},
      {"\x80", u"\uFFFD"},
      {"A\xFF\x42", u"A\uFFFDB"},
      {"\xC3\x28", u"\uFFFD("},
      {"x\xE2\x82", u"x\uFFFD\uFFFD"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"\xC1\xBF\xC3\xA9", u"\uFFFD\uFFFD\u00e9"},
      {std::string_view("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  // One replacement stands for one byte, not for one sequence: the cut-off E2 82 gives two, and
  // the encoded surrogate ED A0 80 gives three. After C3 the byte 28 is still read as "(", so a
  // bad lead byte does not swallow what follows.
  for (const auto& Case : Cases)
    EXPECT_EQ(Utf8DecodeReplacing(Case.Bytes), Case.Text) << testing::PrintToString(std::string(Case.Bytes));
}

}  // namespace
