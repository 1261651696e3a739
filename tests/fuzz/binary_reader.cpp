// Fuzz target: the object binary form. The input is what follows the signature "TPF0". Any
// input must end in a load or a clean error, both for loading and for the conversion to text.
#include <cstdint>

#include "sender/CVRConfig.h"
#include "sender/persistence/BinaryToText.h"
#include "tests/fuzz/FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  std::string Input = "TPF0";
  Input.append(reinterpret_cast<const char*>(Data), Size);
  LoadAndCheck<TSettings>(Input);
  LoadAndCheck<TTestList>(Input);
  TMemoryStream Stream(TBytes(Input.begin(), Input.end()));
  try {
    ObjectBinaryToText(Stream);
  } catch (const Exception&) {
  }
  return 0;
}
