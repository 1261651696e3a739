#pragma once
// A mailslot's full path: the prefix "\\.\mailslot\" followed by the short name unchanged.
#include <string>

inline std::u16string MailSlotPath(const std::u16string& Name) { return u"\\\\.\\mailslot\\" + Name; }
