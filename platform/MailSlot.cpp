#include "platform/MailSlot.h"

#include "support/win/CodePage.h"

std::u16string MailSlotPath(const std::u16string& Name) { return u"\\\\.\\mailslot\\" + Name; }

TUniqueHandle CreateMailSlot(const std::u16string& Name, DWORD ReadTimeout) {
  return TUniqueHandle(CreateMailslotW(Wide(MailSlotPath(Name)), MaxMailSlotMessageSize, ReadTimeout, nullptr));
}

TUniqueHandle OpenMailSlotForWriting(const std::u16string& Name) {
  return TUniqueHandle(CreateFileW(Wide(MailSlotPath(Name)), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool WriteMailSlotMessage(const TUniqueHandle& MailSlot, const void* Bytes, DWORD Count) {
  DWORD Written = 0;
  return MailSlot.Valid() && WriteFile(MailSlot.Get(), Bytes, Count, &Written, nullptr) && Written == Count;
}
