#pragma once
// For the test tools that another program starts and stops through a pipe: a thread of their
// own ends the process once standard input ends.
#include <windows.h>

#include <cstdio>
#include <thread>

inline void EndWithStandardInput() {
  std::thread([] {
    char Buffer[256];
    while (std::fread(Buffer, 1, sizeof Buffer, stdin) > 0) {
    }
    TerminateProcess(GetCurrentProcess(), 0);
  }).detach();
}
