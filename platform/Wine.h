#pragma once
// Whether the process runs under Wine, whose behaviour differs from Windows in a few places.
bool IsRunningOnWine();
