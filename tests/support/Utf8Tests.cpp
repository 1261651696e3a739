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
  EXPECT_EQ(Utf8Encode(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf8Encode(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(Utf8, DecodesWhatItEncodes) {
  const std::u16string Text = u"\u0000zero \u00ff \uffff \U00010000 \U0010FFFF";
  const std::string Bytes = Utf8Encode(Text);
  EXPECT_EQ(Decode(Bytes), Text);
}

TEST(Utf8, RejectsInvalidSequences) {
  const std::string_view Bad[] = {"\x80",         "\xC3",         "\xC3\x28",         "\xC1\xBF",
                                  "\xE0\x80\xAF", "\xED\xBF\xBF", "\xF0\x8F\xBF\xBF", "\xF8\x88\x80\x80\x80",
                                  "\xFF"};
  for (auto S : Bad) EXPECT_FALSE(Decode(S).has_value()) << testing::PrintToString(std::string(S));
}

}  // namespace
