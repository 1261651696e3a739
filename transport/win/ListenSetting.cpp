#include "transport/win/ListenSetting.h"

#include "platform/DebugTrail.h"
#include "platform/Registry.h"

TListenSetting ReadListenSetting() {
  const std::optional<std::u16string> Value = ReadMachineString(CVSettingsKey, CVListenValue);
  if (!Value) return {};
  if (const std::optional<TListenSetting> Setting = TListenSetting::Parse(*Value)) return *Setting;
  DebugTrail(u"TCVUDPReceiver: the listen setting is neither a network nor an adapter's name: " + *Value);
  return {};
}
