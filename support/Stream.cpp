#include "support/Stream.h"

#include <algorithm>
#include <cstring>

#include "support/Exception.h"

std::int64_t TStream::Size() {
  const std::int64_t Here = Position();
  const std::int64_t End = Seek(0, TSeekOrigin::soEnd);
  SetPosition(Here);
  return End;
}

void TStream::ReadBuffer(void* Buffer, std::int32_t Count) {
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError(u"Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, std::int32_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError(u"Stream write error");
}

std::int32_t TMemoryStream::Read(void* Buffer, std::int32_t Count) {
  const std::int64_t Available = static_cast<std::int64_t>(FData.size()) - FPosition;
  const std::int32_t N =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(Count, 0, std::max<std::int64_t>(Available, 0)));
  if (N > 0) std::memcpy(Buffer, FData.data() + FPosition, static_cast<std::size_t>(N));
  FPosition += N;
  return N;
}

std::int32_t TMemoryStream::Write(const void* Buffer, std::int32_t Count) {
  if (Count <= 0) return 0;
  const std::size_t End = static_cast<std::size_t>(FPosition) + static_cast<std::size_t>(Count);
  if (End > FData.size()) FData.resize(End);
  std::memcpy(FData.data() + FPosition, Buffer, static_cast<std::size_t>(Count));
  FPosition = static_cast<std::int64_t>(End);
  return Count;
}

std::int64_t TMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  const std::int64_t Base = Origin == TSeekOrigin::soBeginning ? 0
                            : Origin == TSeekOrigin::soCurrent ? FPosition
                                                               : static_cast<std::int64_t>(FData.size());
  FPosition = std::max<std::int64_t>(Base + Offset, 0);
  return FPosition;
}
