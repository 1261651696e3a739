#include "platform/Registry.h"

#include <windows.h>

#include <vector>

#include "platform/Handle.h"
#include "support/win/CodePage.h"

namespace {

using TRegistryKey = TOwnedHandle<TNullHandlePolicy<HKEY, &RegCloseKey>>;

// The key opened for reading its values; none when it cannot be opened.
TRegistryKey OpenForQuery(HKEY Root, const std::u16string& Path) {
  HKEY Key = nullptr;
  if (RegOpenKeyExW(Root, Wide(Path), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &Key) != ERROR_SUCCESS) return {};
  return TRegistryKey(Key);
}

}  // namespace

std::optional<std::u16string> ReadMachineString(const std::u16string& Key, const std::u16string& Name) {
  const TRegistryKey Opened = OpenForQuery(HKEY_LOCAL_MACHINE, Key);
  if (!Opened.Valid()) return std::nullopt;
  DWORD Size = 0;
  if (RegGetValueW(Opened.Get(), nullptr, Wide(Name), RRF_RT_REG_SZ, nullptr, nullptr, &Size) != ERROR_SUCCESS)
    return std::nullopt;
  std::vector<wchar_t> Value(Size / sizeof(wchar_t) + 1);
  Size = static_cast<DWORD>(Value.size() * sizeof(wchar_t));
  if (RegGetValueW(Opened.Get(), nullptr, Wide(Name), RRF_RT_REG_SZ, nullptr, Value.data(), &Size) != ERROR_SUCCESS)
    return std::nullopt;
  return FromWide(Value.data());
}
