#pragma once
// For tests: whether the process runs under Wine, whose behaviour differs from Windows in a few
// places (each skip says which).
bool IsRunningOnWine();
