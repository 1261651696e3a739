#include "platform/TrailFile.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

#include "platform/Files.h"
#include "platform/Handle.h"
#include "support/Utf8.h"
#include "support/win/CodePage.h"

namespace {

struct TTrailFile {
  std::mutex Lock;
  bool Kept = false;
  std::string Program;  // UTF-8
  std::u16string Path, Older;
  std::size_t MaxBytes = TrailFileMaxBytes;
  TUniqueHandle File;
  std::uint64_t Size = 0;
};

TTrailFile& Trail() {
  static TTrailFile File;
  return File;
}

std::string TimeStamp() {
  SYSTEMTIME Now;
  GetLocalTime(&Now);
  char Text[32];
  std::snprintf(Text, sizeof Text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", Now.wYear, Now.wMonth, Now.wDay, Now.wHour,
                Now.wMinute, Now.wSecond, Now.wMilliseconds);
  return Text;
}

// Appending, and shared so that echoprobe can read it and the next one can move it aside.
bool Open(TTrailFile& Trail) {
  Trail.File = TUniqueHandle(CreateFileW(Wide(Trail.Path), FILE_APPEND_DATA,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER Size = {};
  if (!Trail.File.Valid() || !GetFileSizeEx(Trail.File.Get(), &Size)) return false;
  Trail.Size = static_cast<std::uint64_t>(Size.QuadPart);
  return true;
}

void Rotate(TTrailFile& Trail) {
  Trail.File.Reset();
  MoveFileExW(Wide(Trail.Path), Wide(Trail.Older), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

void KeepTrailFile(const std::u16string& Program, const std::u16string& Folder, std::size_t MaxBytes) {
  TTrailFile& File = Trail();
  const std::lock_guard<std::mutex> Guard(File.Lock);
  ForceDirectories(Folder);
  File.Kept = true;
  File.Program = Utf8Encode(Program);
  File.Path = Folder + Program + u".log";
  File.Older = Folder + Program + u".1.log";
  File.MaxBytes = MaxBytes;
  File.File.Reset();
}

void EndTrailFile() {
  TTrailFile& File = Trail();
  const std::lock_guard<std::mutex> Guard(File.Lock);
  File.Kept = false;
  File.File.Reset();
}

void WriteTrailFile(const std::u16string& Line) noexcept {
  TTrailFile& File = Trail();
  try {
    const std::lock_guard<std::mutex> Guard(File.Lock);
    if (!File.Kept) return;
    const std::string Text = TimeStamp() + " " + File.Program + ": " + Utf8Encode(Line) + "\r\n";
    if (!File.File.Valid() && !Open(File)) return;
    if (File.Size > 0 && File.Size + Text.size() > File.MaxBytes) {
      Rotate(File);
      if (!Open(File)) return;
    }
    DWORD Written = 0;
    if (WriteFile(File.File.Get(), Text.data(), static_cast<DWORD>(Text.size()), &Written, nullptr))
      File.Size += Written;
    else
      File.File.Reset();
  } catch (...) {
    // the line is lost, the program goes on
  }
}
