#pragma once
// The application object: the message loop, Terminate, the program's end, and the default error
// report that shows an exception which left an event handler in a message box.
#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Form.h"

class TApplication {
public:
  TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  ~TApplication();

  // Runs the message loop until Terminate.
  void Run();
  // The loop ends after the current message.
  void Terminate();
  bool Terminated() const { return FTerminated; }

  // The executable's file name up to its first full stop, letters after the first in lower case.
  const std::u16string& Title() const { return FTitle; }

  // The default error report: error icon, OK button, Title as caption, owned by the form shown
  // modally if one is. One box at a time: an error reported while the box is open goes to the
  // debug trail only, and so does one reported once the session ends.
  void ShowException(const std::exception& E);

  // The window of the form shown modally (the last created, if several are), else null.
  HWND ModalWindow() const;

  // Creates a form that the application owns until the program ends.
  template <typename TFormClass, typename... TArgs>
  TFormClass& CreateForm(TArgs&&... Args) {
    FForms.reserve(FForms.size() + 1);
    auto Form = std::make_unique<TFormClass>(std::forward<TArgs>(Args)...);
    TFormClass& Result = *Form;
    FForms.push_back(std::move(Form));
    return Result;
  }

  // Runs once at the program's end, after every form has released its components.
  std::function<void()> OnEnd;

  // The program's end after the loop: the forms go, the last created first, then OnEnd.
  void Finish();
  // Windows ends the session, and may end the process at any moment once this returns. Here,
  // without waiting for anything: every modal loop ends and its form hides, the forms are
  // released (FormDestroy, the last created first), OnEnd runs, and the loop is told to end.
  // The components go after the loop, as at every end: this may run inside a wait of their own
  // code, which goes on once this returns. While RunProgram makes the forms, none is released
  // under its constructor: OnEnd runs, the loop never starts, and Finish releases them.
  void EndSession();
  bool EndingSession() const { return FEndingSession; }

private:
  friend int RunProgram(const std::function<void()>& CreateForms, std::function<void()> AtEnd);

  void ReleaseForms();
  void RunOnEnd();

  std::u16string FTitle;
  bool FTerminated = false;
  bool FShowingException = false;
  bool FEndingSession = false;
  // Inside RunProgram's CreateForms: a message sent to a form while the next is made (Windows
  // ending the session as the program starts) is handled there, and must be answered there.
  bool FCreatingForms = false;
  std::vector<std::unique_ptr<TForm>> FForms;
};

// The one application object while it exists.
extern TApplication* Application;

// The box text for an exception: its message, plus a full stop when the message ends
// in a character whose code is above that of the full stop.
std::u16string ExceptionBoxText(const std::exception& E);

// Title from an executable's path.
std::u16string ApplicationTitle(const std::u16string& ExePath);

// A program's whole run: CreateForms makes the forms (CreateForm), the loop runs, then the
// program ends (Finish) with AtEnd as OnEnd. A form that cannot be created is reported, and
// the program ends at once.
int RunProgram(const std::function<void()>& CreateForms, std::function<void()> AtEnd = nullptr);
