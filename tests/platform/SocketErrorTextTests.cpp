/*
 * Tests of the texts for socket errors. Codes in the programs' own table give fixed English texts,
 * other codes the system's text with a full stop added, and a code without either gives "Unknown
 * error.". The last test checks how such a text becomes part of the message of a raised
 * ESocketError.
 */
#include <gtest/gtest.h>
#include <winsock2.h>

#include "platform/Socket.h"
#include "platform/SocketErrorText.h"
#include "platform/SystemError.h"

namespace {

// The errors a Send or an activation can meet read the same on every Windows, whatever
// language or message table the system has.
TEST(SocketErrorText, OwnTextsForTheErrorsTheProgramsCanMeet) {
  struct Case {
    int Code;
    std::u16string Text;
  };
  const Case Cases[] = {
      {WSAENETUNREACH, u"Network is unreachable."},
      {WSAENETDOWN, u"Network is down."},
      {WSAEHOSTUNREACH, u"No route to host."},
      {WSAEADDRNOTAVAIL, u"Cannot assign requested address."},
      {WSAEADDRINUSE, u"Address already in use."},
      {WSAENOBUFS, u"No buffer space available."},
      {WSAEACCES, u"Access denied."},
      {WSAEMSGSIZE, u"Message too long."},
      {WSAEINVAL, u"Invalid argument."},
      {WSAENOTSOCK, u"Socket operation on non-socket."},
      {WSAEMFILE, u"Too many open files."},
      {WSAEAFNOSUPPORT, u"Address family not supported by protocol family."},
      {WSASYSNOTREADY, u"Network subsystem is unavailable."},
      {WSANOTINITIALISED, u"Winsock not initialized."},
  };
  for (const Case& C : Cases) EXPECT_EQ(SocketErrorText(C.Code), C.Text) << C.Code;
}

TEST(SocketErrorText, OtherCodesTakeTheSystemsText) {
  const std::u16string System = SysErrorMessage(ERROR_ACCESS_DENIED);
  ASSERT_FALSE(System.empty());
  // Compared with what this system returns, since that text depends on its language; only the
  // added full stop is fixed.
  EXPECT_EQ(SocketErrorText(ERROR_ACCESS_DENIED), System + u".");
  EXPECT_EQ(SocketErrorText(0x7FFFFF00), u"Unknown error.");
}

TEST(SocketErrorText, IsTheSecondLineOfASocketError) {
  try {
    RaiseSocketError(WSAENETUNREACH);
  } catch (const ESocketError& E) {
    EXPECT_EQ(E.ErrorCode(), WSAENETUNREACH);
    // 10051 is the value of WSAENETUNREACH; a carriage return and line feed separate the number
    // from the text.
    EXPECT_EQ(E.Message(), u"Socket Error # 10051\r\nNetwork is unreachable.");
    return;
  }
  // Reached only when nothing was thrown, as the handler returns.
  ADD_FAILURE() << "nothing raised";
}

}  // namespace
