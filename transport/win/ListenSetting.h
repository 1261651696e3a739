#pragma once
// The network the administrator named for the receiver: the value "Listen" under
// HKEY_LOCAL_MACHINE\Software\echocaster, which the setup writes (/LISTEN=). Read at start.
#include "transport/ReceiverBinding.h"

constexpr const char16_t* CVSettingsKey = u"Software\\echocaster";
constexpr const char16_t* CVListenValue = u"Listen";

// The value as the setup wrote it; empty when there is none.
std::u16string ReadListenValue();

// None when there is no value; a value that is neither a network nor an adapter's name leaves
// a debug trail line and counts as none.
TListenSetting ReadListenSetting();
