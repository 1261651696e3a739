/*
 * Checks a memory stream's shared read and write position, and how it handles reads past the end.
 */
#include <gtest/gtest.h>

#include "support/Exception.h"
#include "support/Stream.h"

namespace {

TEST(MemoryStream, WritesReadsAndSeeks) {
  TMemoryStream S;
  S.WriteBuffer("hello", 5);
  EXPECT_EQ(S.Size(), 5);
  S.SetPosition(1);
  char Buf[3] = {};
  S.ReadBuffer(Buf, 3);
  EXPECT_EQ(std::string(Buf, 3), "ell");
  EXPECT_EQ(S.Position(), 4);
  // Only one byte is left after position 4 of 5. Read reports the shorter count, whereas
  // ReadBuffer raises when it cannot fill the request.
  EXPECT_EQ(S.Read(Buf, 3), 1);
}

TEST(MemoryStream, ShortReadRaises) {
  TMemoryStream S(TBytes{1, 2});
  char Buf[4];
  EXPECT_THROW(S.ReadBuffer(Buf, 4), EReadError);
}

}  // namespace
