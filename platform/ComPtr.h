#pragma once
// COM for the few places that use it: one interface pointer owned and released, and COM started
// on the calling thread for as long as a scope lives (the caller links ole32).
#include <objbase.h>

template <class T>
class TComPtr {
public:
  TComPtr() = default;
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;
  ~TComPtr() {
    if (FPointer) FPointer->Release();
  }
  T* operator->() const { return FPointer; }
  T& operator*() const { return *FPointer; }
  // Where a call that hands out an interface puts it, typed or as the void** QueryInterface takes.
  T** Out() { return &FPointer; }
  void** Put() { return reinterpret_cast<void**>(&FPointer); }
  template <class U>
  HRESULT As(REFIID Iid, TComPtr<U>& Other) const {
    return FPointer->QueryInterface(Iid, Other.Put());
  }

private:
  T* FPointer = nullptr;
};

class TComScope {
public:
  TComScope() : FStarted(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  TComScope(const TComScope&) = delete;
  TComScope& operator=(const TComScope&) = delete;
  ~TComScope() {
    if (FStarted) CoUninitialize();
  }

private:
  bool FStarted;
};
