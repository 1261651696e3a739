#include "support/win/CodePage.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view Markup = "<>\"'&/";

bool IsMarkup(char Byte) { return Markup.find(Byte) != std::string_view::npos; }

std::string Convert(const char16_t* Text, std::size_t Count) {
  if (Count == 0) return {};
  const auto Units = reinterpret_cast<const wchar_t*>(Text);
  const int Size = static_cast<int>(Count);
  const int Length = WideCharToMultiByte(CP_ACP, 0, Units, Size, nullptr, 0, nullptr, nullptr);
  std::string Bytes(static_cast<std::size_t>(Length), '\0');
  WideCharToMultiByte(CP_ACP, 0, Units, Size, Bytes.data(), Length, nullptr, nullptr);
  return Bytes;
}

// Whether the conversion brought markup characters that the text did not have. No code page
// of Windows uses these bytes inside a multi-byte character, so counting them is enough.
bool GainedMarkup(const std::u16string& Text, const std::string& Bytes) {
  for (const char Byte : Markup)
    if (std::count(Bytes.begin(), Bytes.end(), Byte) != std::count(Text.begin(), Text.end(), char16_t(Byte)))
      return true;
  return false;
}

std::size_t CharacterLength(const std::u16string& Text, std::size_t At) {
  const bool Pair = At + 1 < Text.size() && Text[At] >= 0xD800 && Text[At] < 0xDC00 && Text[At + 1] >= 0xDC00 &&
                    Text[At + 1] < 0xE000;
  return Pair ? 2 : 1;
}

// Character by character: each one's own conversion, "?" where it yields markup it was not.
std::string ConvertGuarded(const std::u16string& Text) {
  std::string Bytes;
  for (std::size_t At = 0; At < Text.size();) {
    const std::size_t Length = CharacterLength(Text, At);
    if (Text[At] < 0x80) {
      Bytes += static_cast<char>(Text[At]);
    } else {
      const std::string Piece = Convert(Text.data() + At, Length);
      Bytes += std::any_of(Piece.begin(), Piece.end(), IsMarkup) ? std::string("?") : Piece;
    }
    At += Length;
  }
  return Bytes;
}

}  // namespace

std::u16string AnsiToUnicode(const std::string& Bytes) {
  if (Bytes.empty()) return {};
  const int Size = static_cast<int>(Bytes.size());
  const int Length = MultiByteToWideChar(CP_ACP, 0, Bytes.data(), Size, nullptr, 0);
  std::u16string Text(static_cast<std::size_t>(Length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, Bytes.data(), Size, reinterpret_cast<wchar_t*>(Text.data()), Length);
  return Text;
}

std::string UnicodeToAnsi(const std::u16string& Text) {
  std::string Bytes = Convert(Text.data(), Text.size());
  return GainedMarkup(Text, Bytes) ? ConvertGuarded(Text) : Bytes;
}
