// wininspect: looks at and pokes the windows of running programs, for tests and the demo.
//   wininspect list                      every top-level window: class TAB caption TAB visible
//   wininspect boxes                     every message box: caption TAB text (CR LF as \r\n)
//   wininspect close-boxes [ID]          presses OK (or the button ID, e.g. 7 for No) on every
//                                        message box; prints how many
//   wininspect box-owners                every message box: its owner's class, or - for none
//   wininspect exists CLASS              exit code 0 when a window of CLASS exists
//   wininspect visible CLASS             exit code 0 when a visible window of CLASS exists
//   wininspect handles CLASS             every window of CLASS: its handle (0x hex)
//   wininspect post WINDOW MSG [W [L]]   posts a message (numbers in decimal or 0x hex)
//   wininspect send WINDOW MSG [W [L]]   sends it and prints the result
//   wininspect end-session WINDOW [stay] [time] [enter]
//                                        ends the session for the window's program as Windows
//                                        does: WM_QUERYENDSESSION (its result printed), then
//                                        WM_ENDSESSION, then the process is ended at once; with
//                                        stay it is left to end by itself, with time the
//                                        milliseconds until WM_ENDSESSION returned are printed,
//                                        with enter WM_ENDSESSION waits for a line on standard
//                                        input (after "ready" is printed)
//   wininspect window CLASS              the first window of CLASS: style, extended style (hex),
//                                        visible, enabled, foreground, client width and height,
//                                        window left, top, right, bottom on the screen, caption
//   wininspect children CLASS            its child windows, depth first in z-order (tab order):
//                                        index, depth, class, caption, style, extended style,
//                                        left, top, width, height (in the parent's client area),
//                                        enabled, visible, control id
//   wininspect child-send CLASS N MSG [W [L]]  sends a message to child N of that list
//   wininspect child-settext CLASS N TEXT      sets its text
//   wininspect focus                     class and caption of the window with the keyboard focus
//   wininspect foreground                class and caption of the foreground window
//   wininspect activate CLASS            makes the first window of CLASS the foreground window
//   wininspect keys VK...                presses and releases each virtual key in turn
//   wininspect click CLASS N             clicks the middle of child N with the left mouse button
//   wininspect capture CLASS FILE        the client area's pixels as a binary PPM file
//   wininspect menu                      the items of the visible pop-up menu, one a line
//   wininspect tray-tips                 the tooltips of the notification area's icons
//   wininspect serve                     the commands above from standard input, one a line,
//                                        words separated by tabs; after each command's output
//                                        a line of RS (0x1E) and its exit code
// WINDOW: a handle (0x hex) or a class, whose first window is meant. The menu and the tooltips
// belong to other processes, whose menus and tooltip texts Wine lets no other process read:
// uiprobe.dll (beside this program) is loaded into them to read those.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "support/Utf8.h"
#include "support/win/CodePage.h"

namespace {

std::string Utf8(const std::wstring& Text) { return Utf8Encode(FromWide(Text.data(), Text.size())); }

// A command line's argument (UTF-8) as Win32 text.
std::wstring Widen(const char* Text) { return Wide(Utf8DecodeReplacing(Text)); }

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

// The window a WINDOW argument means: a handle, or the first window of a class.
HWND Target(const char* Window) {
  if (std::strncmp(Window, "0x", 2) == 0) {
    const auto Handle = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(Window, nullptr, 16)));
    return IsWindow(Handle) ? Handle : nullptr;
  }
  const auto Found = WindowsOfClass(Widen(Window));
  return Found.empty() ? nullptr : Found.front();
}

DWORD ProcessOf(HWND Window) {
  DWORD ProcessId = 0;
  GetWindowThreadProcessId(Window, &ProcessId);
  return ProcessId;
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

std::string ClassAndCaption(HWND Wnd);

int BoxOwners() {
  for (HWND Box : MessageBoxes()) {
    const HWND Owner = GetWindow(Box, GW_OWNER);
    std::printf("%s\n", Owner ? ClassAndCaption(Owner).c_str() : "-");
  }
  return 0;
}

int CloseBoxes(int Argc, char** Argv) {
  const WPARAM Button = Argc > 2 ? Number(Argc, Argv, 2) : IDOK;
  const auto Boxes = MessageBoxes();
  for (HWND Box : Boxes) PostMessageW(Box, WM_COMMAND, Button, 0);
  std::printf("%zu\n", Boxes.size());
  return 0;
}

HWND Found(const char* Window) {
  const HWND Wnd = Target(Window);
  if (!Wnd) std::fprintf(stderr, "wininspect: no window %s\n", Window);
  return Wnd;
}

int Deliver(bool Send, int Argc, char** Argv) {
  const HWND Wnd = Found(Argv[2]);
  if (!Wnd) return 1;
  const UINT Msg = static_cast<UINT>(Number(Argc, Argv, 3));
  const WPARAM W = Number(Argc, Argv, 4);
  const LPARAM L = static_cast<LPARAM>(Number(Argc, Argv, 5));
  if (!Send) return PostMessageW(Wnd, Msg, W, L) ? 0 : 1;
  std::printf("%lld\n", static_cast<long long>(SendMessageW(Wnd, Msg, W, L)));
  return 0;
}

int EndSession(int Argc, char** Argv) {
  const auto Has = [&](const char* Option) {
    for (int I = 3; I < Argc; ++I)
      if (std::strcmp(Argv[I], Option) == 0) return true;
    return false;
  };
  const bool Stay = Has("stay");
  const char* Window = Argv[2];
  const HWND Wnd = Found(Window);
  if (!Wnd) return 1;
  const HANDLE Process = OpenProcess(PROCESS_TERMINATE, FALSE, ProcessOf(Wnd));
  std::printf("%lld\n", static_cast<long long>(SendMessageW(Wnd, WM_QUERYENDSESSION, 0, 0)));
  if (Has("enter")) {
    std::printf("ready\n");
    std::fflush(stdout);
    char Line[16];
    if (!std::fgets(Line, sizeof(Line), stdin)) return 1;
  }
  const ULONGLONG Sent = GetTickCount64();
  SendMessageW(Wnd, WM_ENDSESSION, TRUE, 0);
  if (Has("time")) std::printf("%llu\n", GetTickCount64() - Sent);
  std::fflush(stdout);
  const bool Ended = Stay || (Process && TerminateProcess(Process, 0));
  if (Process) CloseHandle(Process);
  return Ended ? 0 : 1;
}

int Handles(const char* ClassName) {
  for (HWND Wnd : WindowsOfClass(Widen(ClassName)))
    std::printf("0x%llx\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(Wnd)));
  return 0;
}

// uiprobe.dll's lines, read inside the process; empty when it could not be loaded there.
std::vector<std::wstring> Probe(DWORD ProcessId) {
  wchar_t Name[64], DoneName[64];
  std::swprintf(Name, 64, L"Local\\uiprobe-%lu", ProcessId);
  std::swprintf(DoneName, 64, L"%ls-done", Name);
  constexpr DWORD Size = 1 << 16;
  const HANDLE Map = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, Size, Name);
  const HANDLE Done = CreateEventW(nullptr, TRUE, FALSE, DoneName);
  std::wstring Dll(MAX_PATH, L'\0');
  Dll.resize(GetModuleFileNameW(nullptr, Dll.data(), MAX_PATH));
  Dll = Dll.substr(0, Dll.find_last_of(L'\\') + 1) + L"uiprobe.dll";
  const SIZE_T Bytes = (Dll.size() + 1) * sizeof(wchar_t);

  std::vector<std::wstring> Lines;
  const HANDLE Process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, ProcessId);
  void* Remote = Process ? VirtualAllocEx(Process, nullptr, Bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE) : nullptr;
  if (Remote && WriteProcessMemory(Process, Remote, Dll.c_str(), Bytes, nullptr)) {
    const auto Load = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
    if (const HANDLE Thread = CreateRemoteThread(Process, nullptr, 0, Load, Remote, 0, nullptr)) {
      if (WaitForSingleObject(Done, 10000) == WAIT_OBJECT_0) {
        const auto* Text = static_cast<const wchar_t*>(MapViewOfFile(Map, FILE_MAP_READ, 0, 0, 0));
        for (std::wstring All = Text ? Text : L""; !All.empty();) {
          const std::size_t End = All.find(L'\n');
          Lines.push_back(All.substr(0, End));
          All = End == std::wstring::npos ? L"" : All.substr(End + 1);
        }
        if (Text) UnmapViewOfFile(Text);
      }
      WaitForSingleObject(Thread, 10000);
      CloseHandle(Thread);
    }
  }
  if (Remote) VirtualFreeEx(Process, Remote, 0, MEM_RELEASE);
  if (Process) CloseHandle(Process);
  CloseHandle(Done);
  CloseHandle(Map);
  return Lines;
}

// Each line of Lines that starts with Prefix, without it.
void PrintAfter(const std::vector<std::wstring>& Lines, const std::wstring& Prefix) {
  for (const std::wstring& Line : Lines)
    if (Line.compare(0, Prefix.size(), Prefix) == 0) std::printf("%s\n", Escaped(Line.substr(Prefix.size())).c_str());
}

int Menu() {
  for (HWND Wnd : WindowsOfClass(L"#32768")) {
    if (!IsWindowVisible(Wnd)) continue;
    PrintAfter(Probe(ProcessOf(Wnd)), L"menu\t");
    return 0;
  }
  std::fprintf(stderr, "wininspect: no pop-up menu\n");
  return 1;
}

// Wine's notification area gives each icon a window of this class, the tool of its tooltip.
int TrayTips() {
  std::vector<DWORD> Processes;
  for (HWND Wnd : WindowsOfClass(L"tooltips_class32"))
    if (std::find(Processes.begin(), Processes.end(), ProcessOf(Wnd)) == Processes.end())
      Processes.push_back(ProcessOf(Wnd));
  for (DWORD ProcessId : Processes) PrintAfter(Probe(ProcessId), L"tip\t__winex11_tray_icon\t");
  return 0;
}

HWND FirstOfClass(const char* ClassName) {
  const auto Found = WindowsOfClass(Widen(ClassName));
  if (Found.empty()) std::fprintf(stderr, "wininspect: no window of class %s\n", ClassName);
  return Found.empty() ? nullptr : Found.front();
}

std::string ClassAndCaption(HWND Wnd) {
  if (!Wnd) return "\t";
  wchar_t ClassName[256];
  GetClassNameW(Wnd, ClassName, 256);
  return Escaped(ClassName) + "\t" + Escaped(WindowText(Wnd));
}

int Window(const char* ClassName) {
  HWND Wnd = FirstOfClass(ClassName);
  if (!Wnd) return 1;
  RECT Client, Rect;
  GetClientRect(Wnd, &Client);
  GetWindowRect(Wnd, &Rect);
  std::printf("%08lx\t%08lx\t%d\t%d\t%d\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%s\n",
              static_cast<unsigned long>(GetWindowLongW(Wnd, GWL_STYLE)),
              static_cast<unsigned long>(GetWindowLongW(Wnd, GWL_EXSTYLE)), IsWindowVisible(Wnd) ? 1 : 0,
              IsWindowEnabled(Wnd) ? 1 : 0, GetForegroundWindow() == Wnd ? 1 : 0, Client.right, Client.bottom,
              Rect.left, Rect.top, Rect.right, Rect.bottom, Escaped(WindowText(Wnd)).c_str());
  return 0;
}

void Descendants(HWND Parent, int Depth, std::vector<std::pair<HWND, int>>& Out) {
  for (HWND Child = GetWindow(Parent, GW_CHILD); Child; Child = GetWindow(Child, GW_HWNDNEXT)) {
    Out.emplace_back(Child, Depth);
    Descendants(Child, Depth + 1, Out);
  }
}

std::vector<std::pair<HWND, int>> Descendants(HWND Wnd) {
  std::vector<std::pair<HWND, int>> Out;
  if (Wnd) Descendants(Wnd, 0, Out);
  return Out;
}

int Children(const char* ClassName) {
  HWND Wnd = FirstOfClass(ClassName);
  if (!Wnd) return 1;
  int Index = 0;
  for (const auto& [Child, Depth] : Descendants(Wnd)) {
    RECT Rect;
    GetWindowRect(Child, &Rect);
    MapWindowPoints(nullptr, GetParent(Child), reinterpret_cast<POINT*>(&Rect), 2);
    std::printf("%d\t%d\t%s\t%08lx\t%08lx\t%ld\t%ld\t%ld\t%ld\t%d\t%d\t%d\n", Index++, Depth,
                ClassAndCaption(Child).c_str(), static_cast<unsigned long>(GetWindowLongW(Child, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongW(Child, GWL_EXSTYLE)), Rect.left, Rect.top,
                Rect.right - Rect.left, Rect.bottom - Rect.top, IsWindowEnabled(Child) ? 1 : 0,
                IsWindowVisible(Child) ? 1 : 0, GetDlgCtrlID(Child));
  }
  return 0;
}

HWND ChildAt(const char* ClassName, const char* Index) {
  const auto All = Descendants(FirstOfClass(ClassName));
  const std::size_t N = std::strtoul(Index, nullptr, 10);
  if (N < All.size()) return All[N].first;
  std::fprintf(stderr, "wininspect: no child %s\n", Index);
  return nullptr;
}

int ChildSend(int Argc, char** Argv) {
  HWND Child = ChildAt(Argv[2], Argv[3]);
  if (!Child) return 1;
  const UINT Msg = static_cast<UINT>(Number(Argc, Argv, 4));
  std::printf("%lld\n", static_cast<long long>(SendMessageW(Child, Msg, Number(Argc, Argv, 5),
                                                            static_cast<LPARAM>(Number(Argc, Argv, 6)))));
  return 0;
}

int ChildSetText(char** Argv) {
  HWND Child = ChildAt(Argv[2], Argv[3]);
  return Child && SendMessageW(Child, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Widen(Argv[4]).c_str())) ? 0 : 1;
}

int Focus() {
  GUITHREADINFO Info = {};
  Info.cbSize = sizeof(Info);
  GetGUIThreadInfo(0, &Info);
  std::printf("%s\n", ClassAndCaption(Info.hwndFocus).c_str());
  return 0;
}

int Keys(int Argc, char** Argv) {
  for (int I = 2; I < Argc; ++I) {
    INPUT Input[2] = {};
    for (INPUT& Key : Input) {
      Key.type = INPUT_KEYBOARD;
      Key.ki.wVk = static_cast<WORD>(Number(Argc, Argv, I));
    }
    Input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    if (SendInput(2, Input, sizeof(INPUT)) != 2) return 1;
    Sleep(100);
  }
  return 0;
}

int Click(const char* ClassName, const char* Index) {
  HWND Child = ChildAt(ClassName, Index);
  if (!Child) return 1;
  RECT Rect;
  GetWindowRect(Child, &Rect);
  if (!SetCursorPos((Rect.left + Rect.right) / 2, (Rect.top + Rect.bottom) / 2)) return 1;
  INPUT Input[2] = {};
  Input[0].type = Input[1].type = INPUT_MOUSE;
  Input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  Input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  return SendInput(2, Input, sizeof(INPUT)) == 2 ? 0 : 1;
}

// The client area as it is on the screen, rows from the top, red, green, blue.
int Capture(const char* ClassName, const char* FileName) {
  HWND Wnd = FirstOfClass(ClassName);
  if (!Wnd) return 1;
  RECT Client;
  GetClientRect(Wnd, &Client);
  const int Width = Client.right, Height = Client.bottom;
  BITMAPINFO Info = {};
  Info.bmiHeader = {sizeof(BITMAPINFOHEADER), Width, -Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* Bits = nullptr;
  HDC Screen = GetDC(Wnd);
  HDC Memory = CreateCompatibleDC(Screen);
  HBITMAP Bitmap = CreateDIBSection(Memory, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
  HGDIOBJ Old = SelectObject(Memory, Bitmap);
  const bool Copied = BitBlt(Memory, 0, 0, Width, Height, Screen, 0, 0, SRCCOPY);
  SelectObject(Memory, Old);
  std::FILE* File = Copied ? std::fopen(FileName, "wb") : nullptr;
  if (File) {
    std::fprintf(File, "P6\n%d %d\n255\n", Width, Height);
    const auto* Pixel = static_cast<const unsigned char*>(Bits);
    for (int I = 0; I < Width * Height; ++I, Pixel += 4) {
      const unsigned char Rgb[3] = {Pixel[2], Pixel[1], Pixel[0]};
      std::fwrite(Rgb, 1, 3, File);
    }
    std::fclose(File);
  }
  DeleteObject(Bitmap);
  DeleteDC(Memory);
  ReleaseDC(Wnd, Screen);
  return File ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: wininspect list | boxes | box-owners | close-boxes [ID] | exists CLASS | visible CLASS |\n"
               "       handles CLASS | post|send WINDOW MSG [W [L]] | end-session WINDOW [stay] [time] [enter] |\n"
               "       window CLASS | children CLASS |\n"
               "       child-send CLASS N MSG [W [L]] | child-settext CLASS N TEXT | focus | foreground |\n"
               "       activate CLASS | keys VK... | click CLASS N | capture CLASS FILE | menu | tray-tips\n");
  return 2;
}

int Run(int Argc, char** Argv) {
  const std::string Verb = Argc > 1 ? Argv[1] : "";
  if (Verb == "list") return List();
  if (Verb == "boxes") return Boxes();
  if (Verb == "box-owners") return BoxOwners();
  if (Verb == "close-boxes") return CloseBoxes(Argc, Argv);
  if (Verb == "exists" && Argc > 2) return WindowsOfClass(Widen(Argv[2])).empty() ? 1 : 0;
  if (Verb == "visible" && Argc > 2) {
    for (HWND Wnd : WindowsOfClass(Widen(Argv[2])))
      if (IsWindowVisible(Wnd)) return 0;
    return 1;
  }
  if ((Verb == "post" || Verb == "send") && Argc > 3) return Deliver(Verb == "send", Argc, Argv);
  if (Verb == "end-session" && Argc > 2) return EndSession(Argc, Argv);
  if (Verb == "handles" && Argc > 2) return Handles(Argv[2]);
  if (Verb == "menu") return Menu();
  if (Verb == "tray-tips") return TrayTips();
  if (Verb == "window" && Argc > 2) return Window(Argv[2]);
  if (Verb == "children" && Argc > 2) return Children(Argv[2]);
  if (Verb == "child-send" && Argc > 4) return ChildSend(Argc, Argv);
  if (Verb == "child-settext" && Argc > 4) return ChildSetText(Argv);
  if (Verb == "focus") return Focus();
  if (Verb == "foreground") return std::printf("%s\n", ClassAndCaption(GetForegroundWindow()).c_str()) < 0;
  if (Verb == "activate" && Argc > 2)
    return FirstOfClass(Argv[2]) && SetForegroundWindow(FirstOfClass(Argv[2])) ? 0 : 1;
  if (Verb == "keys") return Keys(Argc, Argv);
  if (Verb == "click" && Argc > 3) return Click(Argv[2], Argv[3]);
  if (Verb == "capture" && Argc > 3) return Capture(Argv[2], Argv[3]);
  return Usage();
}

// One command line from standard input, split at its tabs; false at the input's end.
bool ReadCommand(std::vector<std::string>& Words) {
  Words = {"wininspect", ""};
  int C;
  while ((C = std::getchar()) != EOF && C != '\n') {
    if (C == '\t')
      Words.emplace_back();
    else if (C != '\r')
      Words.back() += static_cast<char>(C);
  }
  return C != EOF || Words.size() > 2 || !Words.back().empty();
}

// Command after command in one process: a Wine process per look costs more than the look. Its
// desktop is made at once, and the process stays one of its users: Wine then keeps the desktop
// (and the notification area) up between programs, as Windows does, instead of ending it after
// the last program and starting it anew with the next.
int Serve() {
  GetDesktopWindow();
  for (std::vector<std::string> Words; ReadCommand(Words);) {
    std::vector<char*> Argv;
    for (std::string& Word : Words) Argv.push_back(Word.data());
    const int Code = Run(static_cast<int>(Argv.size()), Argv.data());
    std::printf("\x1e%d\n", Code);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int Argc, char** Argv) { return Argc > 1 && std::strcmp(Argv[1], "serve") == 0 ? Serve() : Run(Argc, Argv); }
