#pragma once
// A running program, and a program that holds a UDP port, as echoprobe names them.
#include <string>

struct TProcess {
  unsigned long Pid;
  std::u16string Name;  // the executable's file name, such as "echopoint.exe"
};

// Whether the process's executable is named Name (case ignored).
bool IsProgram(const TProcess& Process, const std::u16string& Name);

struct TPortHolder {
  std::string Address;  // the local address bound, such as "0.0.0.0"
  TProcess Process;     // the name is empty when the process is gone or hidden
};

// "echopoint.exe (pid 32) on 0.0.0.0", in the probe's language.
std::string HolderText(const TPortHolder& Holder);
