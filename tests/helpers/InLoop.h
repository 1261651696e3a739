#pragma once
// Steps run from inside a form's modal loop, each from its own posted message, in order; one
// object for one ShowModal. When the form is still shown 5 s after the last step, the test
// fails and the form is closed.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "platform/ModalForm.h"
#include "platform/Window.h"

class TInLoop {
public:
  explicit TInLoop(TModalForm& Form)
      : FForm(Form), FWindow([this](UINT Msg, WPARAM, LPARAM, LRESULT&) { return Handle(Msg); }) {}

  TInLoop& Then(std::function<void()> Step) {
    FSteps.push_back(std::move(Step));
    return *this;
  }
  // Posts the first step; the form's ShowModal runs them.
  void Post() { PostMessageW(FWindow.Handle(), WM_APP, 0, 0); }

private:
  bool Handle(UINT Msg) {
    if (Msg == WM_TIMER) {
      KillTimer(FWindow.Handle(), 1);
      if (!FForm.Modal()) return true;
      ADD_FAILURE() << "the modal loop did not end";
      PostMessageW(FForm.Handle(), WM_CLOSE, 0, 0);
      return true;
    }
    if (Msg != WM_APP) return false;
    const std::function<void()> Step = std::move(FSteps.front());
    FSteps.pop_front();
    Step();
    if (FSteps.empty())
      SetTimer(FWindow.Handle(), 1, 5000, nullptr);
    else
      Post();
    return true;
  }

  TModalForm& FForm;
  TUtilWindow FWindow;
  std::deque<std::function<void()>> FSteps;
};

// A key pressed where the focus is.
inline void PressKey(WPARAM Key) { PostMessageW(GetFocus(), WM_KEYDOWN, Key, 0); }
