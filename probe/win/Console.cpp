#include "probe/win/Console.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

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

namespace {

std::atomic<bool> InputEnded{false};

// Reads one byte of a pipe or a file on a thread of its own, which may wait in ReadFile until the
// program ends: it is never joined (not every system ends a waiting read from another thread).
void WatchInput(HANDLE Input) {
  std::thread([Input] {
    char Byte = 0;
    DWORD Read = 0;
    ReadFile(Input, &Byte, 1, &Read, nullptr);
    InputEnded = true;
  }).detach();
}

}  // namespace

bool KeyPressed() {
  const HANDLE Input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD Mode = 0, Count = 0;
  if (GetConsoleMode(Input, &Mode)) {
    bool Pressed = false;
    INPUT_RECORD Record = {};
    while (GetNumberOfConsoleInputEvents(Input, &Count) && Count > 0 && ReadConsoleInputW(Input, &Record, 1, &Count))
      Pressed = Pressed || (Record.EventType == KEY_EVENT && Record.Event.KeyEvent.bKeyDown);
    return Pressed;
  }
  static const bool Watched = (WatchInput(Input), true);
  return Watched && InputEnded;
}

bool ClearConsole() {
  const HANDLE Output = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO Info;
  if (!GetConsoleScreenBufferInfo(Output, &Info)) return false;
  const DWORD Cells = static_cast<DWORD>(Info.dwSize.X) * static_cast<DWORD>(Info.dwSize.Y);
  DWORD Written = 0;
  FillConsoleOutputCharacterW(Output, L' ', Cells, {0, 0}, &Written);
  FillConsoleOutputAttribute(Output, Info.wAttributes, Cells, {0, 0}, &Written);
  SetConsoleCursorPosition(Output, {0, 0});
  return true;
}
