// Readers on a name that another process owns, and the one diagnostic line.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/SystemError.h"
#include "tests/helpers/ChildProcess.h"
#include "tests/helpers/MailSlotTestSupport.h"
#include "transport/win/MailSlotReader.h"

namespace {

TEST(MailSlotOwner, ReaderOnANameAnotherProcessOwnsIsInert) {
  const std::u16string Name = UniqueName();
  TChildProcess Owner(AsciiToUnicode(CV_TOOLS_DIR "/standin.exe"), u"listen " + Name);
  // Waits until the other process holds the mailslot. Without this line the reader below could get
  // the name first and would then own it.
  ASSERT_EQ(Owner.ReadLine(), "listening " + Utf8Encode(Name));

  std::vector<std::u16string> Received;
  {
    // The name is taken, yet the constructor must not throw. The inner block destroys the reader
    // while the owner is still listening.
    TMailSlotReader Reader(Name, false);
    Reader.SetOnMessage([&](TMailSlotReader&, std::u16string Text) { Received.push_back(std::move(Text)); });
    ASSERT_TRUE(WriteRaw(Name, "to the owner"));
    // The owner prints the count of bytes, the bytes in hex and the text: 12 bytes, beginning 74
    // 6f for "to".
    EXPECT_EQ(Owner.ReadLine(), "12 746f20746865206f776e6572 to the owner");
    PumpFor(200);
  }
  EXPECT_TRUE(Received.empty());

  ASSERT_TRUE(WriteRaw(Name, "still owned"));
  EXPECT_EQ(Owner.ReadLine(), "11 7374696c6c206f776e6564 still owned")
      << "the inert reader closed the owner's mailslot";
  EXPECT_EQ(Owner.CloseInputAndWait(), 0u);
}

// Runs the probe, which creates a reader on Name, under the debug interface and collects
// what it sends to the debugger. Nothing when the probe cannot be debugged.
std::vector<std::u16string> DebugStringsOfProbe(const std::u16string& Name, DWORD& ExitCode) {
  TChildProcess Probe(u"mailslot_probe.exe", Name, DEBUG_ONLY_THIS_PROCESS);
  std::vector<std::u16string> Strings;
  DEBUG_EVENT Event;
  // Only the thread that started the probe can wait for its debug events, so this loop has to run
  // here. If no event comes within ten seconds the loop ends and ExitCode keeps the value the
  // caller gave it.
  while (WaitForDebugEvent(&Event, 10000)) {
    DWORD Continue = DBG_CONTINUE;
    switch (Event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        // The debugger receives this file handle as its own and has to close it, as with the one
        // for each DLL below.
        if (Event.u.CreateProcessInfo.hFile) CloseHandle(Event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (Event.u.LoadDll.hFile) CloseHandle(Event.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT:
        // Windows raises a breakpoint when a debugged process starts, and it must be continued as
        // handled. Other exceptions go back to the probe, whose own handlers may deal with them.
        if (Event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
          Continue = DBG_EXCEPTION_NOT_HANDLED;
        break;
      case OUTPUT_DEBUG_STRING_EVENT: {
        const OUTPUT_DEBUG_STRING_INFO& Info = Event.u.DebugString;
        const std::size_t Units = Info.nDebugStringLength;
        std::u16string Text;
        if (Info.fUnicode) {
          Text.resize(Units);
          // The string lies in the probe's memory, so it is read before ContinueDebugEvent lets
          // the probe run on.
          ReadProcessMemory(Probe.Process(), Info.lpDebugStringData, Text.data(), Units * 2, nullptr);
        } else {
          std::string Bytes(Units, '\0');
          ReadProcessMemory(Probe.Process(), Info.lpDebugStringData, Bytes.data(), Units, nullptr);
          // Turns each byte into one unit, which gives the right text for ASCII.
          Text.assign(Bytes.begin(), Bytes.end());
        }
        while (!Text.empty() && Text.back() == u'\0') Text.pop_back();
        Strings.push_back(Text);
        break;
      }
      default:
        break;
    }
    // Each event is continued, the exit event too, as the probe stays suspended until then.
    ContinueDebugEvent(Event.dwProcessId, Event.dwThreadId, Continue);
    if (Event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
      ExitCode = Event.u.ExitProcess.dwExitCode;
      break;
    }
  }
  return Strings;
}

TEST(MailSlotOwner, FailedCreationSendsOneLineToTheDebugger) {
  const std::u16string Name = UniqueName();
  // Held until the end of the test, so that the probe finds the name taken.
  const TUniqueHandle Owned = CreateRawMailSlot(Name);
  ASSERT_TRUE(Owned.Valid());
  // STILL_ACTIVE is not 0, so a probe whose exit was never seen fails the check below.
  DWORD ExitCode = STILL_ACTIVE;
  const std::vector<std::u16string> Strings = DebugStringsOfProbe(Name, ExitCode);
  EXPECT_EQ(ExitCode, 0u) << "creating the reader raised";
  EXPECT_EQ(Strings, std::vector<std::u16string>{u"TMailSlotReader.Create: " + SysErrorMessage(ERROR_ALREADY_EXISTS)});
}

TEST(MailSlotOwner, SuccessfulCreationSendsNothingToTheDebugger) {
  DWORD ExitCode = STILL_ACTIVE;
  EXPECT_TRUE(DebugStringsOfProbe(UniqueName(), ExitCode).empty());
  EXPECT_EQ(ExitCode, 0u);
}

}  // namespace
