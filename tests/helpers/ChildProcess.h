#pragma once
// A helper program started by a test, with its standard input and output on pipes.
#include <windows.h>

#include <string>

#include "platform/Handle.h"

class TChildProcess {
public:
  // Program: a file next to the test executable, or relative to its folder.
  TChildProcess(const std::u16string& Program, const std::u16string& Arguments, DWORD CreationFlags = 0);
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;
  ~TChildProcess();

  // The next line of its output without the line end; empty when none came within TimeoutMs.
  std::string ReadLine(DWORD TimeoutMs = 10000);
  // Ends its standard input; returns its exit code, or STILL_ACTIVE when it did not end in time.
  DWORD CloseInputAndWait(DWORD TimeoutMs = 10000);

  HANDLE Process() const { return FProcess.Get(); }

private:
  TUniqueHandle FProcess;
  TUniqueHandle FInput;
  TUniqueHandle FOutput;
  std::string FPending;
};

std::u16string TestProgramPath(const std::u16string& RelativePath);
