#pragma once
// Ends the running copies of a program the way a user would: WM_CLOSE to each top-level window
// (hidden ones included) of every process of that file name in this session, then waits for the
// processes to end. Copies in other sessions are out of reach of window messages and not seen.
#include <windows.h>

#include <string>

enum class TCloseResult { NotRunning, Closed, StillRunning };

TCloseResult CloseProgram(const std::wstring& FileName, DWORD TimeoutMs);
