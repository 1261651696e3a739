// A program for the setup helper's tests: started by one of the ways under test, it appends the
// folder it was started in to started.txt beside itself, and ends. No window, no console.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t Path[MAX_PATH], Folder[MAX_PATH];
  GetModuleFileNameW(nullptr, Path, MAX_PATH);
  std::wstring Beside(Path);
  Beside = Beside.substr(0, Beside.find_last_of(L'\\') + 1) + L"started.txt";
  const DWORD Length = GetCurrentDirectoryW(MAX_PATH, Folder);
  const HANDLE File = CreateFileW(Beside.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD Written = 0;
  WriteFile(File, Folder, Length * sizeof(wchar_t), &Written, nullptr);
  CloseHandle(File);
  return 0;
}
