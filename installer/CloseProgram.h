#pragma once
// Ends the running copies of a program the way a user would: WM_CLOSE to each top-level window
// (hidden ones included) of every process of that file name, then waits for the processes to end.
// A copy in another session (another user's, or the user's while a deployment tool runs the setup)
// is out of reach of window messages: then it closes nothing and says so.
#include <windows.h>

#include <string>

enum class TCloseResult { NotRunning, Closed, StillRunning, InOtherSession };

TCloseResult CloseProgram(const std::wstring& FileName, DWORD TimeoutMs);
