#pragma once
// Owns one GDI object or icon and frees it once; moves, never copies.
#include <windows.h>

#include <utility>

template <typename H, auto Free>
class TGdiHandle {
public:
  TGdiHandle() = default;
  explicit TGdiHandle(H Handle) : FHandle(Handle) {}
  TGdiHandle(TGdiHandle&& Other) noexcept : FHandle(std::exchange(Other.FHandle, nullptr)) {}
  TGdiHandle& operator=(TGdiHandle&& Other) noexcept {
    if (this != &Other) Reset(std::exchange(Other.FHandle, nullptr));
    return *this;
  }
  TGdiHandle(const TGdiHandle&) = delete;
  TGdiHandle& operator=(const TGdiHandle&) = delete;
  ~TGdiHandle() { Reset(); }

  H Get() const { return FHandle; }
  void Reset(H Handle = nullptr) {
    if (FHandle) Free(FHandle);
    FHandle = Handle;
  }

private:
  H FHandle = nullptr;
};

using TFontHandle = TGdiHandle<HFONT, &DeleteObject>;
using TBrushHandle = TGdiHandle<HBRUSH, &DeleteObject>;
using TIconHandle = TGdiHandle<HICON, &DestroyIcon>;
