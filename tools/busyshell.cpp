// busyshell: plays a shell whose notification area refuses every icon, for tests of programs
// that start before the desktop is ready.
//   busyshell refuse SECONDS [announce]  for SECONDS answers every icon call with a refusal,
//                                        then goes away; with "announce" it then tells every
//                                        top-level window "TaskbarCreated", as a starting
//                                        shell does. Prints "refusing" once it is in place and
//                                        "refused N" at its end.
//   busyshell announce                   only tells every top-level window "TaskbarCreated"
// Programs find the notification area by its window class, the topmost window of that class
// first, so this one stands in front of the real one while it lives.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Refused = 0;

LRESULT CALLBACK ShellProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_COPYDATA) {
    ++Refused;
    return FALSE;
  }
  return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

void Announce() { SendNotifyMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0); }

int Refuse(DWORD Seconds, bool ThenAnnounce) {
  WNDCLASSW Class = {};
  Class.lpfnWndProc = &ShellProc;
  Class.hInstance = GetModuleHandleW(nullptr);
  Class.lpszClassName = L"Shell_TrayWnd";
  if (!RegisterClassW(&Class)) return 1;
  HWND Wnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!Wnd) return 1;
  std::printf("refusing\n");
  std::fflush(stdout);
  const ULONGLONG End = GetTickCount64() + Seconds * 1000ull;
  for (ULONGLONG Now = GetTickCount64(); Now < End; Now = GetTickCount64()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(End - Now), QS_ALLINPUT);
    MSG Msg;
    while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&Msg);
  }
  DestroyWindow(Wnd);
  if (ThenAnnounce) Announce();
  std::printf("refused %d\n", Refused);
  return 0;
}

}  // namespace

int main(int Argc, char** Argv) {
  const std::string Verb = Argc > 1 ? Argv[1] : "";
  if (Verb == "refuse" && Argc > 2)
    return Refuse(static_cast<DWORD>(std::strtoul(Argv[2], nullptr, 10)),
                  Argc > 3 && std::string(Argv[3]) == "announce");
  if (Verb == "announce") {
    Announce();
    return 0;
  }
  std::fprintf(stderr, "usage: busyshell refuse SECONDS [announce] | busyshell announce\n");
  return 2;
}
