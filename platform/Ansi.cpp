#include "platform/Ansi.h"

#include <windows.h>

#include "platform/Wide.h"

std::u16string AnsiToUnicode(const std::string& Bytes) {
  if (Bytes.empty()) return {};
  const int Size = static_cast<int>(Bytes.size());
  const int Length = MultiByteToWideChar(CP_ACP, 0, Bytes.data(), Size, nullptr, 0);
  std::u16string Text(static_cast<std::size_t>(Length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, Bytes.data(), Size, reinterpret_cast<wchar_t*>(Text.data()), Length);
  return Text;
}

std::string UnicodeToAnsi(const std::u16string& Text) {
  if (Text.empty()) return {};
  const int Size = static_cast<int>(Text.size());
  const int Length = WideCharToMultiByte(CP_ACP, 0, Wide(Text), Size, nullptr, 0, nullptr, nullptr);
  std::string Bytes(static_cast<std::size_t>(Length), '\0');
  WideCharToMultiByte(CP_ACP, 0, Wide(Text), Size, Bytes.data(), Length, nullptr, nullptr);
  return Bytes;
}
