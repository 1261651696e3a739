#pragma once
// Owns one kernel handle and closes it once; moves, never copies.
#include <windows.h>

#include <utility>

class TUniqueHandle {
public:
  TUniqueHandle() = default;
  explicit TUniqueHandle(HANDLE Handle) : FHandle(Handle) {}
  TUniqueHandle(TUniqueHandle&& Other) noexcept : FHandle(std::exchange(Other.FHandle, INVALID_HANDLE_VALUE)) {}
  TUniqueHandle& operator=(TUniqueHandle&& Other) noexcept {
    if (this != &Other) Reset(std::exchange(Other.FHandle, INVALID_HANDLE_VALUE));
    return *this;
  }
  TUniqueHandle(const TUniqueHandle&) = delete;
  TUniqueHandle& operator=(const TUniqueHandle&) = delete;
  ~TUniqueHandle() { Reset(); }

  // Both INVALID_HANDLE_VALUE and null count as no handle.
  bool Valid() const { return FHandle != INVALID_HANDLE_VALUE && FHandle != nullptr; }
  HANDLE Get() const { return FHandle; }
  void Reset(HANDLE Handle = INVALID_HANDLE_VALUE) {
    if (Valid()) CloseHandle(FHandle);
    FHandle = Handle;
  }

private:
  HANDLE FHandle = INVALID_HANDLE_VALUE;
};
