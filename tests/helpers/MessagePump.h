#pragma once
// Runs the calling thread's messages until Done() holds or TimeoutMs has passed.
#include <windows.h>

template <typename F>
bool PumpUntil(F&& Done, DWORD TimeoutMs = 10000) {
  const ULONGLONG End = GetTickCount64() + TimeoutMs;
  while (!Done()) {
    if (GetTickCount64() >= End) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG Msg;
    while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&Msg);
  }
  return true;
}

inline void PumpFor(DWORD Ms) {
  PumpUntil([] { return false; }, Ms);
}
