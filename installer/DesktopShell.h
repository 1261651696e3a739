#pragma once
// Starts a program through the shell of the desktop the caller runs on, so that it gets the
// shell's rights (those of the user logged on there), not the caller's (the documented way for
// an elevated process: ShellWindows -> the desktop's view -> IShellDispatch2::ShellExecute).
// Returns false when no shell is within reach within 5 s (none runs, or it belongs to another
// account and COM does not connect to it), with Why naming the step that failed; raises Exception when the
// shell was reached but could not start the program. On the caller's thread; initialises COM
// there for the call.
#include <string>

bool StartThroughDesktopShell(const std::wstring& Path, std::string& Why);
