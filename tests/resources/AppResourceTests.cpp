// The built programs carry the project's version and the application manifest; this test carries
// the same manifest, so it also shows what the manifest does to a running process.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00  // the DPI awareness calls of Windows 10
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "BuiltPrograms.h"
#include "ManifestText.h"

namespace {

// The build's paths are Linux paths when the test runs under Wine, which maps / to drive Z:.
std::wstring WindowsPath(const wchar_t* Path) { return Path[0] == L'/' ? L"Z:" + std::wstring(Path) : Path; }

class TResourceFile {
public:
  explicit TResourceFile(const std::wstring& Path)
      : FModule(LoadLibraryExW(Path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  TResourceFile(const TResourceFile&) = delete;
  TResourceFile& operator=(const TResourceFile&) = delete;
  ~TResourceFile() {
    if (FModule) FreeLibrary(FModule);
  }
  HMODULE Get() const { return FModule; }

private:
  HMODULE FModule;
};

BOOL CALLBACK CountName(HMODULE, LPCWSTR, LPWSTR, LONG_PTR Count) { return ++*reinterpret_cast<int*>(Count), TRUE; }

int ManifestCount(HMODULE Module) {
  int Count = 0;
  EnumResourceNamesW(Module, RT_MANIFEST, CountName, reinterpret_cast<LONG_PTR>(&Count));
  return Count;
}

std::string Manifest(HMODULE Module) {
  HRSRC Info = FindResourceW(Module, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
  if (!Info) return {};
  const auto* Data = static_cast<const char*>(LockResource(LoadResource(Module, Info)));
  return std::string(Data, SizeofResource(Module, Info));
}

class TVersionInfo {
public:
  explicit TVersionInfo(const std::wstring& Path) {
    FData.resize(GetFileVersionInfoSizeW(Path.c_str(), nullptr));
    if (FData.empty() || !GetFileVersionInfoW(Path.c_str(), 0, static_cast<DWORD>(FData.size()), FData.data()))
      FData.clear();
  }
  bool Found() const { return !FData.empty(); }
  VS_FIXEDFILEINFO Fixed() const {
    void* Block = nullptr;
    UINT Size = 0;
    VerQueryValueW(FData.data(), L"\\", &Block, &Size);
    return *static_cast<const VS_FIXEDFILEINFO*>(Block);
  }
  // A value of the U.S. English, UTF-16 string table; "<none>" when the value is missing.
  std::wstring Text(const std::wstring& Name) const {
    void* Block = nullptr;
    UINT Size = 0;
    if (!VerQueryValueW(FData.data(), (L"\\StringFileInfo\\040904B0\\" + Name).c_str(), &Block, &Size))
      return L"<none>";
    const auto* Text = static_cast<const wchar_t*>(Block);
    return std::wstring(Text, Size > 0 && Text[Size - 1] == L'\0' ? Size - 1 : Size);
  }

private:
  std::string FData;
};

const std::string* AttributeOf(const TXmlElement& Element, const std::string& Name) {
  const auto Found = Element.Attributes.find(Name);
  return Found == Element.Attributes.end() ? nullptr : &Found->second;
}

TEST(AppResources, EveryProgramCarriesTheProjectsVersion) {
  const DWORD High = MAKELONG(CV_VERSION_MINOR, CV_VERSION_MAJOR), Low = MAKELONG(0, CV_VERSION_PATCH);
  for (const auto& Program : BuiltPrograms) {
    SCOPED_TRACE(Program.FileName);
    const TVersionInfo Info(WindowsPath(Program.Path));
    ASSERT_TRUE(Info.Found());
    const VS_FIXEDFILEINFO Fixed = Info.Fixed();
    EXPECT_EQ(Fixed.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(Fixed.dwFileVersionMS, High);
    EXPECT_EQ(Fixed.dwFileVersionLS, Low);
    EXPECT_EQ(Fixed.dwProductVersionMS, High);
    EXPECT_EQ(Fixed.dwProductVersionLS, Low);
    EXPECT_EQ(Fixed.dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(Info.Text(L"FileVersion"), CV_VERSION);
    EXPECT_EQ(Info.Text(L"ProductVersion"), CV_VERSION);
    EXPECT_EQ(Info.Text(L"ProductName"), CV_PRODUCT_NAME);
    EXPECT_EQ(Info.Text(L"OriginalFilename"), Program.FileName);
    EXPECT_EQ(Info.Text(L"CompanyName"), CV_PUBLISHER);
    EXPECT_EQ(Info.Text(L"LegalCopyright"), CV_PUBLISHER);
    EXPECT_GT(Info.Text(L"FileDescription").size(), 10u);
  }
}

TEST(AppResources, EveryProgramCarriesOneManifest) {
  const std::set<std::string> Windows = {
      "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"};
  for (const auto& Program : BuiltPrograms) {
    SCOPED_TRACE(Program.FileName);
    const TResourceFile File(WindowsPath(Program.Path));
    ASSERT_NE(File.Get(), nullptr);
    EXPECT_EQ(ManifestCount(File.Get()), 1);
    const std::string Xml = Manifest(File.Get());

    const auto Levels = ElementsNamed(Xml, "requestedExecutionLevel");
    ASSERT_EQ(Levels.size(), 1u);
    EXPECT_EQ(*AttributeOf(Levels[0], "level"), "asInvoker");

    bool CommonControls6 = false;
    for (const auto& Identity : ElementsNamed(Xml, "assemblyIdentity")) {
      const std::string* Name = AttributeOf(Identity, "name");
      if (Name && *Name == "Microsoft.Windows.Common-Controls")
        CommonControls6 = *AttributeOf(Identity, "version") == "6.0.0.0";
    }
    EXPECT_TRUE(CommonControls6);

    std::set<std::string> Supported;
    for (const auto& Os : ElementsNamed(Xml, "supportedOS")) Supported.insert(*AttributeOf(Os, "Id"));
    EXPECT_EQ(Supported, Windows);

    const auto Aware = ElementsNamed(Xml, "dpiAware"), Awareness = ElementsNamed(Xml, "dpiAwareness");
    ASSERT_EQ(Aware.size(), 1u);
    ASSERT_EQ(Awareness.size(), 1u);
    EXPECT_EQ(Aware[0].Text, "true/pm");  // the fallback: per monitor before Windows 10 1607
    EXPECT_EQ(Awareness[0].Text.substr(0, Awareness[0].Text.find(',')), "PerMonitorV2");
  }
}

// The loader reads the setting from the process's own manifest. Windows then makes the process aware
// of each monitor's DPI; Wine makes every process so, manifest or not.
TEST(AppResources, TheManifestMakesTheProcessAwareOfEachMonitorsDpi) {
  wchar_t Setting[64] = {};
  SIZE_T Size = 0;
  ASSERT_TRUE(QueryActCtxSettingsW(0, nullptr, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                                   L"dpiAwareness", Setting, 64, &Size));
  EXPECT_EQ(std::wstring(Setting), L"PerMonitorV2, PerMonitor");
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
}

// The manifest redirects comctl32.dll to the side-by-side assembly of version 6 (Wine's DllGetVersion
// says 5 for both, so the test looks at where the library came from).
TEST(AppResources, TheManifestBringsCommonControlsVersion6) {
  HMODULE CommonControls = LoadLibraryW(L"comctl32.dll");
  ASSERT_NE(CommonControls, nullptr);
  wchar_t Path[MAX_PATH] = {};
  GetModuleFileNameW(CommonControls, Path, MAX_PATH);
  FreeLibrary(CommonControls);
  std::wstring Lower(Path);
  CharLowerW(Lower.data());
  EXPECT_NE(Lower.find(L"\\winsxs\\"), std::wstring::npos) << Lower;
  EXPECT_NE(Lower.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."), std::wstring::npos) << Lower;
}

}  // namespace
