/*
 * Exercises the folder lookup and the choice of user interface language without touching the
 * system. Both functions take their system queries as callables, so the tests supply canned
 * answers and record which queries were made. The recorded calls are checked as strictly as the
 * results.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "support/DUtil.h"

namespace {

TEST(SpecialFolder, AsksAgainWithTheCreateFlagOnlyOnce) {
  struct TCase {
    const char* Title;
    int FolderId;
    bool RetryWithCreate;
    std::map<int, std::u16string> Shell;  // what the shell answers per id; empty otherwise
    std::u16string Result;
    std::vector<int> Asked;
  };
  // The retry sets bit 0x8000 on the same id, so 0x1C becomes 0x801C. It is made only if the first
  // answer was empty, the caller asked for it, and the id carries neither 0x8000 nor 0x4000. The
  // last row would succeed with 0xC01C, yet that id must never be asked for. A path found gets one
  // closing backslash, and none is added where it already ends in one.
  const TCase Cases[] = {
      {"found", 0x1C, true, {{0x1C, u"C:\\L"}}, u"C:\\L\\", {0x1C}},
      {"found with its backslash", 0x1C, true, {{0x1C, u"C:\\"}}, u"C:\\", {0x1C}},
      {"created on the second try", 0x1C, true, {{0x801C, u"C:\\New"}}, u"C:\\New\\", {0x1C, 0x801C}},
      {"not even with the flag", 0x1C, true, {}, u"", {0x1C, 0x801C}},
      {"no retry asked", 0x1C, false, {{0x801C, u"C:\\New"}}, u"", {0x1C}},
      {"the create flag already given", 0x801C, true, {}, u"", {0x801C}},
      {"told not to verify", 0x401C, true, {{0xC01C, u"C:\\New"}}, u"", {0x401C}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Title);
    std::vector<int> Asked;
    // Notes each id before answering, so failed queries are recorded too, in the order they were
    // made.
    const auto Shell = [&](int Id) {
      Asked.push_back(Id);
      const auto Found = Case.Shell.find(Id);
      return Found == Case.Shell.end() ? std::u16string() : Found->second;
    };
    EXPECT_EQ(GetSpecialFolder(Case.FolderId, Case.RetryWithCreate, Shell), Case.Result);
    EXPECT_EQ(Asked, Case.Asked);
  }
}

TEST(UILanguage, GermanByTheUILanguageElseByTheLocale) {
  constexpr std::uint32_t Missing = 0;  // what stands in for a missing GetUserDefaultUILanguage
  struct TCase {
    const char* Title;
    std::uint32_t UILanguage, Locale;
    TLanguage Language;
    bool LocaleAsked;
  };
  // German means one of five full identifiers, not just the primary language 0x07: 0x0007 and
  // 0x1807 both give English. The upper half is ignored, so 0x10407 counts as 0x0407. Only a UI
  // language of zero leads to the locale; any other value decides by itself, even against a German
  // locale.
  const TCase Cases[] = {
      {"Germany", 0x0407, 0x0409, TLanguage::German, false},
      {"Switzerland", 0x0807, 0x0409, TLanguage::German, false},
      {"Austria", 0x0C07, 0x0409, TLanguage::German, false},
      {"Luxembourg", 0x1007, 0x0409, TLanguage::German, false},
      {"Liechtenstein", 0x1407, 0x0409, TLanguage::German, false},
      {"English with a German locale", 0x0409, 0x0407, TLanguage::English, false},
      {"German without a country", 0x0007, 0x0407, TLanguage::English, false},
      {"another German identifier", 0x1807, 0x0407, TLanguage::English, false},
      {"only the low 16 bits count", 0x10407, 0x0409, TLanguage::German, false},
      {"no UI language, German phone-book locale", 0, 0x10407, TLanguage::German, true},
      {"function missing, Austrian locale", Missing, 0x0C07, TLanguage::German, true},
      {"function missing, English locale", Missing, 0x0409, TLanguage::English, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Title);
    bool LocaleAsked = false;
    const TLanguage Language = UserUILanguage([&] { return Case.UILanguage; },
                                              [&] {
                                                LocaleAsked = true;
                                                return Case.Locale;
                                              });
    EXPECT_EQ(Language, Case.Language);
    EXPECT_EQ(LocaleAsked, Case.LocaleAsked);
  }
}

}  // namespace
