#include "probe/win/LocalClock.h"

#include <windows.h>

#include "probe/LocalTime.h"

std::int64_t LocalNow() {
  SYSTEMTIME Now;
  GetLocalTime(&Now);
  return LocalMs({Now.wYear, Now.wMonth, Now.wDay, Now.wHour, Now.wMinute, Now.wSecond, Now.wMilliseconds});
}
