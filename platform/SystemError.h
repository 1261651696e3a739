#pragma once
// The system's text for an error code, and errors raised from a failed system call.
#include <string>

#include "support/Exception.h"

// FormatMessageW's text, with trailing control characters, blanks and full stops cut off.
std::u16string SysErrorMessage(unsigned long ErrorCode);

// An EOSError for ErrorCode (by default the thread's last error) with the system's text.
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseOSError(unsigned long ErrorCode);
