#pragma once
// A failure that would otherwise vanish, or a step a program takes on its own (a receiver that
// follows the network), leaves one line for an attached debugger (or a tool that shows debug
// output), and in the program's trail file where it keeps one (platform/TrailFile.h). Any
// thread may call it.
#include <functional>
#include <string>

void DebugTrail(const std::u16string& Line);

// Where the lines go instead, for tests; returns the sink that was installed before. Swap
// sinks only while no other thread can leave a line.
using TDebugTrailSink = std::function<void(const std::u16string& Line)>;
TDebugTrailSink SetDebugTrailSink(TDebugTrailSink Sink);
