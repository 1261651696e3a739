// uiprobe: a DLL that wininspect loads into a running program to read what Wine lets no other
// process read: the items of the program's open pop-up menus and the texts of its tooltips.
// Once loaded, it writes one line per text into the shared memory "Local\uiprobe-PID" (UTF-16,
// ended by a zero), sets the event "Local\uiprobe-PID-done" and unloads itself:
//   menu TAB TEXT                 an item of a visible pop-up menu
//   tip TAB WINDOWCLASS TAB TEXT  a tooltip's tool, with the class of the tool's window
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <string>

namespace {

HMODULE Self;

std::wstring ClassOf(HWND Window) {
  wchar_t Name[256] = {};
  GetClassNameW(Window, Name, 256);
  return Name;
}

void AddMenu(HWND Popup, std::wstring& Lines) {
  const auto Menu = reinterpret_cast<HMENU>(SendMessageW(Popup, MN_GETHMENU, 0, 0));
  const int Count = GetMenuItemCount(Menu);
  for (int I = 0; I < Count; ++I) {
    wchar_t Text[1024] = {};
    GetMenuStringW(Menu, static_cast<UINT>(I), Text, 1024, MF_BYPOSITION);
    Lines += std::wstring(L"menu\t") + Text + L"\n";
  }
}

void AddTips(HWND Tooltip, std::wstring& Lines) {
  const auto Count = SendMessageW(Tooltip, TTM_GETTOOLCOUNT, 0, 0);
  for (LRESULT I = 0; I < Count; ++I) {
    wchar_t Text[1024] = {};
    TTTOOLINFOW Info = {};
    Info.cbSize = sizeof(Info);
    Info.lpszText = Text;
    if (!SendMessageW(Tooltip, TTM_ENUMTOOLSW, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(&Info))) continue;
    const wchar_t* Shown = Info.lpszText == Text ? Text : L"";
    Lines += L"tip\t" + ClassOf(Info.hwnd) + L"\t" + Shown + L"\n";
  }
}

BOOL CALLBACK Visit(HWND Window, LPARAM Lines) {
  DWORD ProcessId = 0;
  GetWindowThreadProcessId(Window, &ProcessId);
  if (ProcessId != GetCurrentProcessId()) return TRUE;
  const std::wstring Class = ClassOf(Window);
  if (Class == L"#32768" && IsWindowVisible(Window)) AddMenu(Window, *reinterpret_cast<std::wstring*>(Lines));
  if (Class == TOOLTIPS_CLASSW) AddTips(Window, *reinterpret_cast<std::wstring*>(Lines));
  return TRUE;
}

DWORD WINAPI Probe(void*) {
  std::wstring Lines;
  EnumWindows(&Visit, reinterpret_cast<LPARAM>(&Lines));
  wchar_t Name[64];
  std::swprintf(Name, 64, L"Local\\uiprobe-%lu", GetCurrentProcessId());
  if (HANDLE Map = OpenFileMappingW(FILE_MAP_WRITE, FALSE, Name)) {
    if (void* View = MapViewOfFile(Map, FILE_MAP_WRITE, 0, 0, 0)) {
      MEMORY_BASIC_INFORMATION Region = {};
      VirtualQuery(View, &Region, sizeof(Region));
      const std::size_t Room = Region.RegionSize / sizeof(wchar_t) - 1;
      Lines.resize(std::min(Lines.size(), Room));
      std::wmemcpy(static_cast<wchar_t*>(View), Lines.c_str(), Lines.size() + 1);
      UnmapViewOfFile(View);
    }
    CloseHandle(Map);
  }
  std::wcscat(Name, L"-done");
  if (HANDLE Done = OpenEventW(EVENT_MODIFY_STATE, FALSE, Name)) {
    SetEvent(Done);
    CloseHandle(Done);
  }
  FreeLibraryAndExitThread(Self, 0);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE Instance, DWORD Reason, void*) {
  if (Reason != DLL_PROCESS_ATTACH) return TRUE;
  Self = Instance;
  // The work needs the loader lock released: a thread of its own.
  if (HANDLE Thread = CreateThread(nullptr, 0, &Probe, nullptr, 0, nullptr)) CloseHandle(Thread);
  return TRUE;
}
