#pragma once
// The programs keep no log. A failure that would otherwise vanish leaves one line for an
// attached debugger (or a tool that shows debug output).
#include <string>

void DebugTrail(const std::u16string& Line);
