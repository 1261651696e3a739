#include "platform/Registry.h"

#include <windows.h>

#include <vector>

#include "support/win/CodePage.h"

namespace {

// An open key, closed once.
class TRegistryKey {
public:
  TRegistryKey(HKEY Root, const std::u16string& Path) {
    if (RegOpenKeyExW(Root, Wide(Path), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &FKey) != ERROR_SUCCESS) FKey = nullptr;
  }
  TRegistryKey(const TRegistryKey&) = delete;
  TRegistryKey& operator=(const TRegistryKey&) = delete;
  ~TRegistryKey() {
    if (FKey) RegCloseKey(FKey);
  }
  HKEY Get() const { return FKey; }

private:
  HKEY FKey = nullptr;
};

}  // namespace

std::optional<std::u16string> ReadMachineString(const std::u16string& Key, const std::u16string& Name) {
  const TRegistryKey Opened(HKEY_LOCAL_MACHINE, Key);
  if (!Opened.Get()) return std::nullopt;
  DWORD Size = 0;
  if (RegGetValueW(Opened.Get(), nullptr, Wide(Name), RRF_RT_REG_SZ, nullptr, nullptr, &Size) != ERROR_SUCCESS)
    return std::nullopt;
  std::vector<wchar_t> Value(Size / sizeof(wchar_t) + 1);
  Size = static_cast<DWORD>(Value.size() * sizeof(wchar_t));
  if (RegGetValueW(Opened.Get(), nullptr, Wide(Name), RRF_RT_REG_SZ, nullptr, Value.data(), &Size) != ERROR_SUCCESS)
    return std::nullopt;
  return FromWide(Value.data());
}
