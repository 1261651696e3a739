#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "support/win/CodePage.h"

namespace {

constexpr std::string_view Markup = "<>\"'&/";

std::string Hex(const std::string& Bytes) {
  std::string Text;
  char Byte[4];
  for (const unsigned char C : Bytes) {
    std::snprintf(Byte, sizeof Byte, "%02X ", C);
    Text += Byte;
  }
  return Text;
}

// Look-alikes of markup become "?"; markup itself, the code page's own characters and other
// best fits stay as the system converts them. Expected bytes for code page 1252.
TEST(UnicodeToAnsi, LookAlikesOfMarkupBecomeAQuestionMark) {
  if (GetACP() != 1252) GTEST_SKIP() << "the table holds the bytes of code page 1252";
  struct Case {
    std::u16string Text;
    std::string Bytes;
  };
  const Case Cases[] = {
      {u"<CVAction Name=\"x\" Page='3'/>&amp;", "<CVAction Name=\"x\" Page='3'/>&amp;"},
      {u"\uFF1C\uFF1E\uFF02\uFF07\uFF06\uFF0F", "??????"},                    // fullwidth
      {u"\uFF1CCVAction Name=\uFF02x\uFF02\uFF0F\uFF1E", "?CVAction Name=?x???"},
      {u"a<b\uFF1Cc", "a<b?c"},
      {u"\u2039\u203A\u00AB\u00BB\u201E\u201C\u2018", "\x8B\x9B\xAB\xBB\x84\x93\x91"},  // in the code page
      {u"Gr\u00FC\u00DFe \u20AC", "Gr\xFC\xDF" "e \x80"},
      {u"\u4E2D", "?"},                                                          // no form at all
      {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
      {u"", ""},
  };
  for (const Case& C : Cases) EXPECT_EQ(Hex(UnicodeToAnsi(C.Text)), Hex(C.Bytes));
}

// Every character of the Basic Multilingual Plane but the six themselves: none converts to
// one of them, alone or between others.
TEST(UnicodeToAnsi, NoOtherCharacterBecomesMarkup) {
  for (char32_t Code = 1; Code < 0x10000; ++Code) {
    if (Code >= 0xD800 && Code < 0xE000) continue;
    if (Markup.find(static_cast<char>(Code)) != std::string_view::npos && Code < 0x80) continue;
    std::u16string Text = u"a";
    Text += static_cast<char16_t>(Code);
    Text += u'b';
    const std::string Bytes = UnicodeToAnsi(Text);
    EXPECT_EQ(Bytes.find_first_of(Markup), std::string::npos) << "U+" << std::hex << unsigned(Code);
  }
}

// The guard changes only the characters it must: the system's best fits stay, such as
// letters of other scripts that look like Latin ones, where the system has them.
TEST(UnicodeToAnsi, OtherBestFitsStay) {
  const std::u16string Omega = u"\u03A9";
  char Plain[8] = {};
  WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(Omega.c_str()), 1, Plain, sizeof Plain, nullptr,
                      nullptr);
  EXPECT_EQ(UnicodeToAnsi(Omega), std::string(Plain));
  std::string Guarded = "?";
  Guarded += Plain;
  EXPECT_EQ(UnicodeToAnsi(u"\uFF1C" + Omega), Guarded);
}

}  // namespace
