#include "probe/win/Console.h"

#include <windows.h>

#include <string>

#include "probe/Language.h"
#include "support/Utf8.h"
#include "support/win/CodePage.h"

namespace {

void Write(DWORD Which, std::string_view Text) {
  const HANDLE Output = GetStdHandle(Which);
  DWORD Mode = 0, Written = 0;
  if (GetConsoleMode(Output, &Mode)) {
    const std::u16string Wide = Utf8DecodeStrict(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size())
                                    .value_or(u"(text not UTF-8)\n");
    WriteConsoleW(Output, ::Wide(Wide), static_cast<DWORD>(Wide.size()), &Written, nullptr);
    return;
  }
  std::string Bytes;
  for (const char C : Text) Bytes += C == '\n' ? std::string("\r\n") : std::string(1, C);
  WriteFile(Output, Bytes.data(), static_cast<DWORD>(Bytes.size()), &Written, nullptr);
}

}  // namespace

void PrintLine(std::string_view Line) { Write(STD_OUTPUT_HANDLE, std::string(Line) + "\n"); }

void PrintText(std::string_view Text) { Write(STD_OUTPUT_HANDLE, Text); }

void PrintErrorText(std::string_view Text) { Write(STD_ERROR_HANDLE, Text); }

void WaitForKey() {
  PrintText(Say({"\nPress any key to close.", "\nZum Schlie\303\237en eine Taste dr\303\274cken."}));
  const HANDLE Input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD Mode = 0, Read = 0;
  if (GetConsoleMode(Input, &Mode)) {
    FlushConsoleInputBuffer(Input);
    INPUT_RECORD Record = {};
    while (ReadConsoleInputW(Input, &Record, 1, &Read) && Read == 1 &&
           !(Record.EventType == KEY_EVENT && Record.Event.KeyEvent.bKeyDown)) {
    }
  } else {
    char Byte = 0;
    ReadFile(Input, &Byte, 1, &Read, nullptr);
  }
  PrintLine("");
}
