#pragma once
// The processes running on this PC, and the programs that hold a UDP port.
#include <string>
#include <vector>

struct TProcess {
  unsigned long Pid;
  std::u16string Name;  // the executable's file name, such as "echopoint.exe"
};

// Raises EOSError.
std::vector<TProcess> RunningProcesses();

// Whether the process's executable is named Name (case ignored).
bool IsProgram(const TProcess& Process, const std::u16string& Name);

// The processes named Name (case ignored).
std::vector<TProcess> ProcessesNamed(const std::vector<TProcess>& Processes, const std::u16string& Name);

struct TPortHolder {
  std::string Address;  // the local address bound, such as "0.0.0.0"
  TProcess Process;     // the name is empty when the process is gone or hidden
};

// Every IPv4 UDP socket bound to Port, with its process. Raises EOSError.
std::vector<TPortHolder> UdpPortHolders(unsigned short Port);

// "echopoint.exe (pid 32) on 0.0.0.0"
std::string HolderText(const TPortHolder& Holder);
