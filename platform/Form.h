#pragma once
// A form of the application: a window that owns its components. Components are freed the last
// created first, after FormDestroy, when the form is released (at the program's end, also when
// Windows ends the session) or destroyed.
#include <memory>
#include <vector>

#include "platform/Window.h"

class TForm : public TWindow {
public:
  ~TForm() override;

  // FormDestroy, then the components, the last created first. Runs once; the window stays.
  void ReleaseComponents();
  // True once the components are gone: pointers to them must not be used any more.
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
