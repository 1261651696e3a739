#include "support/SplitBytes.h"

#include <algorithm>

void SplitBytes(TBytes& Data, std::uint8_t Delimiter, TBytes& Head) {
  const auto At = std::find(Data.begin(), Data.end(), Delimiter);
  Head.assign(Data.begin(), At);
  Data = At == Data.end() ? TBytes() : TBytes(At + 1, Data.end());
}
