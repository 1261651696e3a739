#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include "platform/MailSlot.h"
#include "platform/Socket.h"
#include "platform/Thread.h"

namespace {

bool Inherited(HANDLE Handle) {
  DWORD Flags = 0;
  EXPECT_TRUE(GetHandleInformation(Handle, &Flags));
  return (Flags & HANDLE_FLAG_INHERIT) != 0;
}

// Every kind of handle the programs create stays out of child processes. Sockets are the
// kind that Windows (and Wine) make inheritable unless told otherwise.
TEST(Inheritance, NoHandleOfTheProgramsGoesToAChildProcess) {
  TWinsockSession Winsock;
  const TUdpSocket Socket = TUdpSocket::Create();
  EXPECT_FALSE(Inherited(reinterpret_cast<HANDLE>(Socket.Get()))) << "socket";

  const TUniqueHandle Owner = CreateMailSlot(u"echocaster-tests\\inheritance");
  ASSERT_TRUE(Owner.Valid());
  EXPECT_FALSE(Inherited(Owner.Get())) << "mailslot";
  const TUniqueHandle Writer = OpenMailSlotForWriting(u"echocaster-tests\\inheritance");
  ASSERT_TRUE(Writer.Valid());
  EXPECT_FALSE(Inherited(Writer.Get())) << "mailslot writer";

  const TThread Thread([] {});
  EXPECT_FALSE(Inherited(Thread.Finished())) << "thread's end event";
}

}  // namespace
