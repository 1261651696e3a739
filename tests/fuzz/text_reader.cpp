// Fuzz target: the object text form as read from a file. Any input must end in a load or a
// clean error; a text that parses must survive the way to text and back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sender/CVRConfig.h"
#include "sender/persistence/BinaryToText.h"
#include "sender/persistence/TextToBinary.h"
#include "tests/fuzz/FuzzChecks.h"

namespace {

// Names longer than 255 bytes are cut in the binary form, so their text cannot come back.
bool HasOverlongName(const std::uint8_t* Data, std::size_t Size) {
  std::size_t Run = 0;
  for (std::size_t I = 0; I < Size; ++I) {
    const std::uint8_t C = Data[I];
    const bool NamePart = (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' ||
                          C == '.' || C >= 0x80;
    Run = NamePart ? Run + 1 : 0;
    if (Run > 255) return true;
  }
  return false;
}

// Text -> binary -> text -> binary gives the first binary form again.
void CheckConversionsAgree(const std::uint8_t* Data, std::size_t Size) {
  TMemoryStream Input(TBytes(Data, Data + Size));
  TMemoryStream Binary;
  try {
    ObjectTextToBinary(Input, Binary, &Cp1252ToUnicode);
  } catch (const EParserError&) {
    return;
  }
  Binary.SetPosition(0);
  const std::string Text = ObjectBinaryToText(Binary);  // must not fail on what the parser made
  TMemoryStream TextStream(TBytes(Text.begin(), Text.end()));
  TMemoryStream Again;
  try {
    ObjectTextToBinary(TextStream, Again, &Cp1252ToUnicode);
  } catch (const EParserError& E) {
    // A set is written on one line, which may not fit the window.
    if (std::strncmp(E.what(), "Line too long", 13) == 0 || HasOverlongName(Data, Size)) return;
    std::abort();
  }
  if (Again.Bytes() != Binary.Bytes() && !HasOverlongName(Data, Size)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  CheckConversionsAgree(Data, Size);
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  LoadAndCheck<TSettings>(Text);
  LoadAndCheck<TTestList>(Text);
  return 0;
}
