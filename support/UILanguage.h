#pragma once
// The programs' UI languages and a text in each of them. Another language is one value of
// TLanguage, one more in LanguageCount and a cell more in every text.
#include <cstddef>
#include <string_view>

enum class TLanguage { English, German };
inline constexpr std::size_t LanguageCount = 2;

// One text in every UI language: a cell each, in the order of TLanguage.
template <typename TChar>
struct TUIText {
  std::basic_string_view<TChar> Cells[LanguageCount];

  constexpr std::basic_string_view<TChar> In(TLanguage Language) const {
    return Cells[static_cast<std::size_t>(Language)];
  }
};

using TText = TUIText<char>;  // UTF-8

// The language's tag, as echopoint names its language to the hall.
inline constexpr TText LanguageTag = {"en", "de"};
