#pragma once
// The help texts of echoprobe and of each of its commands.
#include "probe/Language.h"

extern const TText OverviewHead;  // before the commands' lines
extern const TText OverviewTail;  // after them
extern const TText AdaptersHelp;
extern const TText ListenHelp;
extern const TText SendHelp;
extern const TText StatusHelp;
