#pragma once
// The processes running on this PC, and the programs that hold a UDP port.
#include <string>
#include <vector>

#include "probe/PortHolder.h"

// Raises EOSError.
std::vector<TProcess> RunningProcesses();

// The processes named Name (case ignored).
std::vector<TProcess> ProcessesNamed(const std::vector<TProcess>& Processes, const std::u16string& Name);

// Every IPv4 UDP socket bound to Port, with its process. Raises EOSError.
std::vector<TPortHolder> UdpPortHolders(unsigned short Port);
