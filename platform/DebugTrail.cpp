#include "platform/DebugTrail.h"

#include <windows.h>

#include <utility>

#include "platform/TrailFile.h"
#include "support/win/CodePage.h"

namespace {
TDebugTrailSink& InstalledSink() {
  static TDebugTrailSink Sink;
  return Sink;
}
}  // namespace

void DebugTrail(const std::u16string& Line) {
  if (InstalledSink()) {
    InstalledSink()(Line);
  } else {
    OutputDebugStringW(Wide(Line));
  }
  WriteTrailFile(Line);
}

TDebugTrailSink SetDebugTrailSink(TDebugTrailSink Sink) { return std::exchange(InstalledSink(), std::move(Sink)); }
