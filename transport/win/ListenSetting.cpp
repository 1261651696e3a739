#include "transport/win/ListenSetting.h"

#include "platform/DebugTrail.h"
#include "platform/Registry.h"

std::u16string ReadListenValue() { return ReadMachineString(CVSettingsKey, CVListenValue).value_or(u""); }

TListenSetting ReadListenSetting() {
  const std::u16string Value = ReadListenValue();
  if (const std::optional<TListenSetting> Setting = TListenSetting::Parse(Value)) return *Setting;
  DebugTrail(u"TCVUDPReceiver: the listen setting is neither a network nor an adapter's name: " + Value);
  return {};
}
