#include "platform/SystemError.h"

#include <windows.h>

#include "support/Utf8.h"
#include "support/win/CodePage.h"

std::u16string SysErrorMessage(unsigned long ErrorCode) {
  wchar_t Buffer[256];
  const DWORD Length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                     nullptr, ErrorCode, 0, Buffer, 256, nullptr);
  std::u16string Text = FromWide(Buffer, Length);
  while (!Text.empty() && (Text.back() <= u' ' || Text.back() == u'.')) Text.pop_back();
  return Text;
}

void RaiseLastOSError() { RaiseOSError(GetLastError()); }

void RaiseOSError(unsigned long ErrorCode) {
  std::u16string Text = SysErrorMessage(ErrorCode);
  if (Text.empty()) Text = AsciiToUnicode("System Error.  Code: " + std::to_string(ErrorCode));
  throw EOSError(ErrorCode, Text);
}
