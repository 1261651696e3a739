#pragma once
// Owns one handle and frees it once; moves, never copies. A policy names the handle's type, the
// value that stands for none, which values are handles and how one is freed.
#include <windows.h>

#include <utility>

template <typename TPolicy>
class TOwnedHandle {
public:
  using THandle = typename TPolicy::THandle;

  TOwnedHandle() = default;
  explicit TOwnedHandle(THandle Handle) : FHandle(Handle) {}
  TOwnedHandle(TOwnedHandle&& Other) noexcept : FHandle(std::exchange(Other.FHandle, TPolicy::None())) {}
  TOwnedHandle& operator=(TOwnedHandle&& Other) noexcept {
    if (this != &Other) Reset(std::exchange(Other.FHandle, TPolicy::None()));
    return *this;
  }
  TOwnedHandle(const TOwnedHandle&) = delete;
  TOwnedHandle& operator=(const TOwnedHandle&) = delete;
  ~TOwnedHandle() { Reset(); }

  bool Valid() const { return TPolicy::Valid(FHandle); }
  THandle Get() const { return FHandle; }
  void Reset(THandle Handle = TPolicy::None()) {
    if (Valid()) TPolicy::Free(FHandle);
    FHandle = Handle;
  }

private:
  THandle FHandle = TPolicy::None();
};

// A kernel handle: both INVALID_HANDLE_VALUE and null count as none.
struct TKernelHandlePolicy {
  using THandle = HANDLE;
  static HANDLE None() { return INVALID_HANDLE_VALUE; }
  static bool Valid(HANDLE Handle) { return Handle != INVALID_HANDLE_VALUE && Handle != nullptr; }
  static void Free(HANDLE Handle) { CloseHandle(Handle); }
};

// A handle that is none when null, freed by FreeHandle.
template <typename H, auto FreeHandle>
struct TNullHandlePolicy {
  using THandle = H;
  static H None() { return nullptr; }
  static bool Valid(H Handle) { return Handle != nullptr; }
  static void Free(H Handle) { FreeHandle(Handle); }
};

using TUniqueHandle = TOwnedHandle<TKernelHandlePolicy>;
