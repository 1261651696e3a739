#pragma once
// What every fuzz input must leave true, whatever it held: an object after a load (complete or
// failed) saves in both forms, and each form reads back into a fresh object unchanged.
#include <cstdlib>

#include "tests/sender/persistence/TestObjects.h"

template <typename T>
void CheckSavedObjectReadsBack(const T& Instance) {
  const std::string Text = SaveToString(Instance, true);
  for (bool AsText : {true, false}) {
    T Again;
    if (LoadFromString(Again, SaveToString(Instance, AsText)) == AsText) std::abort();
    if (SaveToString(Again, true) != Text) std::abort();
  }
}

// Loads Data into a fresh T; a clean error (any Exception) is an acceptable end.
template <typename T>
void LoadAndCheck(std::string_view Data) {
  T Instance;
  try {
    LoadFromString(Instance, Data);
  } catch (const Exception&) {
  }
  CheckSavedObjectReadsBack(Instance);
}
