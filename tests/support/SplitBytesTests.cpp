/*
 * Checks that a buffer is cut at its first delimiter, which is dropped: the part before it goes to
 * Head and the rest stays in Data, or nothing if there is no delimiter.
 */
#include <gtest/gtest.h>

#include "support/SplitBytes.h"

namespace {

TBytes B(std::string_view S) { return TBytes(S.begin(), S.end()); }

TEST(SplitBytes, SplitsAtTheFirstDelimiter) {
  struct Case {
    std::string_view Data, Head, Rest;
  };
  const Case Cases[] = {
      {"ab|cd|ef", "ab", "cd|ef"},
      {"|abc", "", "abc"},
      {"abc|", "abc", ""},
      {"abc", "abc", ""},
      {"", "", ""},
      {"|", "", ""},
      {"||", "", "|"},
  };
  for (const auto& C : Cases) {
    TBytes Data = B(C.Data);
    // Filled beforehand to show that old content is replaced, even when the new head is empty.
    TBytes Head = B("stale");
    SplitBytes(Data, '|', Head);
    EXPECT_EQ(Head, B(C.Head)) << C.Data;
    EXPECT_EQ(Data, B(C.Rest)) << C.Data;
  }
}

}  // namespace
