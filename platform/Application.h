#pragma once
// The application object: the message loop, Terminate, and the default error report that
// shows an exception which left an event handler in a message box.
#include <exception>
#include <string>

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

  // The default error report: error icon, OK button, Title as caption.
  void ShowException(const std::exception& E);

private:
  std::u16string FTitle;
  bool FTerminated = false;
};

// The one application object while it exists.
extern TApplication* Application;

// The box text for an exception: its message, plus a full stop when the message ends
// in a character whose code is above that of the full stop.
std::u16string ExceptionBoxText(const std::exception& E);

// Title from an executable's path.
std::u16string ApplicationTitle(const std::u16string& ExePath);

// A program's whole run: the main form is created, the loop runs, the form is destroyed.
// A main form that cannot be created is reported before the program ends.
template <typename TMainFormClass>
int RunProgram() {
  TApplication App;
  try {
    TMainFormClass MainForm;
    App.Run();
  } catch (const std::exception& E) {
    App.ShowException(E);
    return 1;
  }
  return 0;
}
