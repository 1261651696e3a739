#include "probe/win/Installation.h"

#include <windows.h>

#include <vector>

#include "support/win/CodePage.h"

namespace {

std::u16string OwnPath() {
  std::vector<wchar_t> Path(MAX_PATH);
  for (;;) {
    const DWORD Length = GetModuleFileNameW(nullptr, Path.data(), static_cast<DWORD>(Path.size()));
    if (Length < Path.size()) return FromWide(Path.data(), Length);
    Path.resize(Path.size() * 2);
  }
}

// "major.minor.patch" of the file's fixed version information; "?" without one.
std::string FileVersion(const std::u16string& Path) {
  DWORD Ignored = 0;
  const DWORD Size = GetFileVersionInfoSizeW(Wide(Path), &Ignored);
  std::vector<unsigned char> Data(Size);
  VS_FIXEDFILEINFO* Info = nullptr;
  UINT Length = 0;
  if (Size == 0 || !GetFileVersionInfoW(Wide(Path), 0, Size, Data.data()) ||
      !VerQueryValueW(Data.data(), L"\\", reinterpret_cast<void**>(&Info), &Length) || Length < sizeof *Info)
    return "?";
  return std::to_string(HIWORD(Info->dwFileVersionMS)) + "." + std::to_string(LOWORD(Info->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(Info->dwFileVersionLS));
}

}  // namespace

std::u16string OwnFolder() {
  const std::u16string Path = OwnPath();
  const std::size_t Slash = Path.find_last_of(u"\\/");
  return Slash == std::u16string::npos ? u"." : Path.substr(0, Slash);
}

std::string OwnVersion() { return FileVersion(OwnPath()); }

std::optional<std::string> InstalledVersion(const std::u16string& FileName) {
  const std::u16string Path = OwnFolder() + u"\\" + FileName;
  const DWORD Attributes = GetFileAttributesW(Wide(Path));
  if (Attributes == INVALID_FILE_ATTRIBUTES || (Attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  return FileVersion(Path);
}
