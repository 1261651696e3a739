#pragma once
// echoprobe's commands. Each prints its report and returns its exit code (probe/ExitCode.h);
// errors of the system leave as exceptions (support/Exception.h).
#include <optional>
#include <string>

int RunAdapters();
int RunListen(int Seconds);
int RunSend(const std::optional<std::string>& Text);  // UTF-8; none: the test text
int RunStatus();
