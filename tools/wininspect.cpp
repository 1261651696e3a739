// wininspect: looks at and pokes the windows of running programs, for tests and the demo.
//   wininspect list                      every top-level window: class TAB caption TAB visible
//   wininspect boxes                     every message box: caption TAB text (CR LF as \r\n)
//   wininspect close-boxes               presses OK on every message box; prints how many
//   wininspect exists CLASS              exit code 0 when a window of CLASS exists
//   wininspect visible CLASS             exit code 0 when a visible window of CLASS exists
//   wininspect post CLASS MSG [W [L]]    posts a message (numbers in decimal or 0x hex)
//   wininspect send CLASS MSG [W [L]]    sends it and prints the result
//   wininspect end-session CLASS         ends the session for the window's program as Windows
//                                        does: WM_QUERYENDSESSION (its result printed), then
//                                        WM_ENDSESSION, then the process is ended at once
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& Text) {
  if (Text.empty()) return {};
  const int Size =
      WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0, nullptr, nullptr);
  std::string Out(static_cast<std::size_t>(Size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Out.data(), Size, nullptr, nullptr);
  return Out;
}

std::wstring Widen(const char* Text) {
  const int Size = MultiByteToWideChar(CP_UTF8, 0, Text, -1, nullptr, 0);
  std::wstring Out(static_cast<std::size_t>(Size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Text, -1, Out.data(), Size);
  Out.resize(Out.size() - 1);
  return Out;
}

std::wstring WindowText(HWND Wnd) {
  std::wstring Text(static_cast<std::size_t>(GetWindowTextLengthW(Wnd)) + 1, L'\0');
  Text.resize(static_cast<std::size_t>(GetWindowTextW(Wnd, Text.data(), static_cast<int>(Text.size()))));
  return Text;
}

std::string Escaped(const std::wstring& Text) {
  std::string Out;
  for (char C : Utf8(Text)) {
    if (C == '\r')
      Out += "\\r";
    else if (C == '\n')
      Out += "\\n";
    else if (C == '\t')
      Out += "\\t";
    else
      Out += C;
  }
  return Out;
}

// Top-level windows of a class, hidden ones included.
std::vector<HWND> WindowsOfClass(const std::wstring& ClassName) {
  std::vector<HWND> Found;
  HWND Wnd = nullptr;
  while ((Wnd = FindWindowExW(nullptr, Wnd, ClassName.c_str(), nullptr)) != nullptr) Found.push_back(Wnd);
  return Found;
}

std::vector<HWND> MessageBoxes() {
  std::vector<HWND> Boxes;
  for (HWND Wnd : WindowsOfClass(L"#32770"))
    if (IsWindowVisible(Wnd)) Boxes.push_back(Wnd);
  return Boxes;
}

std::wstring BoxText(HWND Box) {
  HWND Static = GetDlgItem(Box, 0xFFFF);  // the message text of a message box
  return Static ? WindowText(Static) : std::wstring();
}

UINT_PTR Number(int Argc, char** Argv, int Index) {
  return Index < Argc ? static_cast<UINT_PTR>(std::strtoull(Argv[Index], nullptr, 0)) : 0;
}

BOOL CALLBACK ListWindow(HWND Wnd, LPARAM) {
  wchar_t ClassName[256];
  GetClassNameW(Wnd, ClassName, 256);
  std::printf("%s\t%s\t%d\n", Escaped(ClassName).c_str(), Escaped(WindowText(Wnd)).c_str(),
              IsWindowVisible(Wnd) ? 1 : 0);
  return TRUE;
}

int List() { return EnumWindows(&ListWindow, 0) ? 0 : 1; }

int Boxes() {
  for (HWND Box : MessageBoxes())
    std::printf("%s\t%s\n", Escaped(WindowText(Box)).c_str(), Escaped(BoxText(Box)).c_str());
  return 0;
}

int CloseBoxes() {
  const auto Boxes = MessageBoxes();
  for (HWND Box : Boxes) PostMessageW(Box, WM_COMMAND, IDOK, 0);
  std::printf("%zu\n", Boxes.size());
  return 0;
}

int Deliver(bool Send, int Argc, char** Argv) {
  const auto Targets = WindowsOfClass(Widen(Argv[2]));
  if (Targets.empty()) {
    std::fprintf(stderr, "wininspect: no window of class %s\n", Argv[2]);
    return 1;
  }
  const UINT Msg = static_cast<UINT>(Number(Argc, Argv, 3));
  const WPARAM W = Number(Argc, Argv, 4);
  const LPARAM L = static_cast<LPARAM>(Number(Argc, Argv, 5));
  if (!Send) return PostMessageW(Targets.front(), Msg, W, L) ? 0 : 1;
  std::printf("%lld\n", static_cast<long long>(SendMessageW(Targets.front(), Msg, W, L)));
  return 0;
}

int EndSession(const char* ClassName) {
  const auto Targets = WindowsOfClass(Widen(ClassName));
  if (Targets.empty()) {
    std::fprintf(stderr, "wininspect: no window of class %s\n", ClassName);
    return 1;
  }
  DWORD ProcessId = 0;
  GetWindowThreadProcessId(Targets.front(), &ProcessId);
  const HANDLE Process = OpenProcess(PROCESS_TERMINATE, FALSE, ProcessId);
  std::printf("%lld\n", static_cast<long long>(SendMessageW(Targets.front(), WM_QUERYENDSESSION, 0, 0)));
  SendMessageW(Targets.front(), WM_ENDSESSION, TRUE, 0);
  const bool Ended = Process && TerminateProcess(Process, 0);
  if (Process) CloseHandle(Process);
  return Ended ? 0 : 1;
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: wininspect list | boxes | close-boxes | exists CLASS | visible CLASS | post|send CLASS MSG [W [L]] |\n"
      "       end-session CLASS\n");
  return 2;
}

}  // namespace

int main(int Argc, char** Argv) {
  const std::string Verb = Argc > 1 ? Argv[1] : "";
  if (Verb == "list") return List();
  if (Verb == "boxes") return Boxes();
  if (Verb == "close-boxes") return CloseBoxes();
  if (Verb == "exists" && Argc > 2) return WindowsOfClass(Widen(Argv[2])).empty() ? 1 : 0;
  if (Verb == "visible" && Argc > 2) {
    for (HWND Wnd : WindowsOfClass(Widen(Argv[2])))
      if (IsWindowVisible(Wnd)) return 0;
    return 1;
  }
  if ((Verb == "post" || Verb == "send") && Argc > 3) return Deliver(Verb == "send", Argc, Argv);
  if (Verb == "end-session" && Argc > 2) return EndSession(Argv[2]);
  return Usage();
}
