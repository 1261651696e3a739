#pragma once
// A form of the application: a window that owns its components. Release runs FormDestroy;
// the components are freed after it, the last created first, when the form's components are
// released (at the program's end) or the form is destroyed. When Windows ends the session only
// Release runs there: the components may still be inside a wait of their own code, and they go
// once the program's loop has ended (or with the process).
#include <windows.h>

#include <memory>
#include <vector>

#include "platform/Window.h"

class TForm : public TWindow {
public:
  ~TForm() override;

  // Ends the form's modal loop, if it runs one, and hides it. Called on every form before any
  // form is released.
  virtual void EndModal() {}
  // The form's window while it is shown modally, else null.
  virtual HWND ModalWindow() const { return nullptr; }

  // FormDestroy, once. The window and the components stay.
  void Release();
  // Release, then the components, the last created first. Runs once; the window stays.
  void ReleaseComponents();
  // True once the form is released: its own parts and its components must not be used any more.
  bool Released() const { return FReleased; }

protected:
  explicit TForm(const TCreateParams& Params);

  // Hands Component to the form, which frees it in ReleaseComponents.
  template <typename T>
  T& Own(std::unique_ptr<T> Component) {
    FComponents.reserve(FComponents.size() + 1);
    T& Result = *Component;
    FComponents.emplace_back(Component.release(), [](void* P) { delete static_cast<T*>(P); });
    return Result;
  }

  // What the form frees before its components.
  virtual void FormDestroy() {}

private:
  std::vector<std::unique_ptr<void, void (*)(void*)>> FComponents;
  bool FReleased = false;
};
