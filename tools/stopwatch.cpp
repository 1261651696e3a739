// stopwatch: the ends of the system for the benchmark and the load tests, with time stamps of
// the performance counter (the same clock for every simulated PC of a virtual LAN).
//
//   stopwatch write NAME COUNT SIZE RATE TAG
//     Writes COUNT messages of SIZE bytes (at least 10) into "\\.\mailslot\NAME" through one
//     handle, RATE per second (0: as fast as it can). Message I is TAG (two letters), I in eight
//     digits, then at each further position J the letter 'a' + J % 26. Prints "freq F", then
//     one line "w I T D" per message (T: the counter just before its write, D just after it;
//     "e I CODE" for a failed write) and at the end "done COUNT SECONDS".
//   stopwatch collect NAME
//     Owns "\\.\mailslot\NAME" (messages up to 65535 bytes); prints "freq F" and "listening",
//     then per message "m ID LEN OK T": ID its first ten bytes ("-" if fewer, or not all
//     printable ASCII), OK 1 when the rest is the letters above, T the counter after the read.
//     Ends at the end of standard input.
//   stopwatch wire ADDRESS PORT...
//     Joins the texts' group on ADDRESS, port PORT, for each PORT (receive buffer 4 MB); prints
//     "freq F" and "listening", then per datagram "d PORT ID T", ID as above of the bytes after
//     the texts' header. Ends at the end of standard input.
//   stopwatch now [CLASS MSG [WPARAM]]
//     Prints "now T": the counter, for marking a moment among the other lines; with CLASS, then
//     posts MSG to the top-level window of that class (its number in decimal).
//   stopwatch handoff COUNT
//     Prints what a hand-off from a worker thread to a thread in its message loop costs here:
//     SendMessageW to the handler and back, PostMessageW to the handler (COUNT each, 1 ms apart).
//
// Lines are printed at least every 100 ms.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/Handle.h"
#include "platform/MailSlot.h"
#include "platform/Socket.h"
#include "platform/Window.h"
#include "support/win/CodePage.h"
#include "tools/EndWithStandardInput.h"
#include "transport/MulticastEndpoint.h"

namespace {

constexpr std::size_t IdSize = 10;
constexpr DWORD IdleMilliseconds = 100;

long long Counter() {
  LARGE_INTEGER Value;
  QueryPerformanceCounter(&Value);
  return Value.QuadPart;
}

long long Frequency() {
  LARGE_INTEGER Value;
  QueryPerformanceFrequency(&Value);
  return Value.QuadPart;
}

// Lines gathered in memory and printed in pieces (64 KB, or what 100 ms brought), so printing
// seldom slows the stopwatch down.
class TOutput {
public:
  void Line(const std::string& Text) {
    FText += Text + '\n';
    if (FText.size() >= 65536 || GetTickCount64() - FFlushed >= IdleMilliseconds) Flush();
  }
  void Flush() {
    std::fwrite(FText.data(), 1, FText.size(), stdout);
    std::fflush(stdout);
    FText.clear();
    FFlushed = GetTickCount64();
  }

private:
  std::string FText;
  ULONGLONG FFlushed = GetTickCount64();
};

void PrintNow(const std::string& Line) {
  TOutput Output;
  Output.Line(Line);
  Output.Flush();
}

char Letter(std::size_t Position) { return static_cast<char>('a' + Position % 26); }

bool PaddingIntact(const char* Bytes, std::size_t Size) {
  for (std::size_t J = IdSize; J < Size; ++J)
    if (Bytes[J] != Letter(J)) return false;
  return true;
}

// The first ten bytes, or "-" when there are fewer or they are not all printable ASCII.
std::string Id(const char* Bytes, std::size_t Size) {
  if (Size < IdSize) return "-";
  for (std::size_t J = 0; J < IdSize; ++J)
    if (Bytes[J] <= ' ' || Bytes[J] > '~') return "-";
  return std::string(Bytes, IdSize);
}

// The mailslot of a program that may still be starting: ten seconds of attempts.
TUniqueHandle OpenForWriting(const std::u16string& Name) {
  for (int Attempt = 0;; ++Attempt, Sleep(100)) {
    TUniqueHandle MailSlot = OpenMailSlotForWriting(Name);
    if (MailSlot.Valid() || Attempt == 100) return MailSlot;
  }
}

// Sleeps until the counter reaches Due; wakes late rather than spinning on a shared machine.
void WaitUntil(long long Due, long long Freq) {
  for (long long Now = Counter(); Now < Due; Now = Counter())
    Sleep(static_cast<DWORD>(std::max(1LL, (Due - Now) * 1000 / Freq)));
}

int Write(const std::u16string& Name, long Count, std::size_t Size, double Rate, const std::string& Tag) {
  const long long Freq = Frequency();
  PrintNow("freq " + std::to_string(Freq));
  const TUniqueHandle MailSlot = OpenForWriting(Name);
  if (!MailSlot.Valid() || Size < IdSize || Tag.size() != 2) return 1;
  std::string Message(Size, ' ');
  for (std::size_t J = IdSize; J < Size; ++J) Message[J] = Letter(J);
  TOutput Output;
  const long long Start = Counter();
  for (long I = 0; I < Count; ++I) {
    if (Rate > 0) WaitUntil(Start + static_cast<long long>(I * Freq / Rate), Freq);
    char Id[IdSize + 1];
    std::snprintf(Id, sizeof Id, "%s%08ld", Tag.c_str(), I);
    Message.replace(0, IdSize, Id);
    const long long Time = Counter();
    if (WriteMailSlotMessage(MailSlot, Message.data(), static_cast<DWORD>(Size)))
      Output.Line("w " + std::to_string(I) + " " + std::to_string(Time) + " " + std::to_string(Counter()));
    else
      Output.Line("e " + std::to_string(I) + " " + std::to_string(GetLastError()));
  }
  Output.Line("done " + std::to_string(Count) + " " + std::to_string(double(Counter() - Start) / Freq));
  Output.Flush();
  return 0;
}

int Collect(const std::u16string& Name) {
  const TUniqueHandle MailSlot = CreateMailSlot(Name, IdleMilliseconds);
  if (!MailSlot.Valid()) {
    PrintNow("error " + std::to_string(GetLastError()));
    return 1;
  }
  PrintNow("freq " + std::to_string(Frequency()));
  PrintNow("listening");
  EndWithStandardInput();
  std::vector<char> Buffer(MaxMailSlotMessageSize);
  TOutput Output;
  for (;;) {
    DWORD Count = 0;
    if (!ReadFile(MailSlot.Get(), Buffer.data(), MaxMailSlotMessageSize, &Count, nullptr)) {
      Output.Flush();
      continue;
    }
    const long long Time = Counter();
    Output.Line("m " + Id(Buffer.data(), Count) + " " + std::to_string(Count) + " " +
                (PaddingIntact(Buffer.data(), Count) ? "1 " : "0 ") + std::to_string(Time));
  }
}

TUdpSocket JoinedSocket(in_addr Address, unsigned short Port) {
  TUdpSocket Socket = TUdpSocket::Create();
  Socket.SetOption(SOL_SOCKET, SO_RCVBUF, 4 << 20);
  Socket.SetOption(SOL_SOCKET, SO_RCVTIMEO, IdleMilliseconds);
  Socket.Bind(Address, Port);
  Socket.JoinGroup(ParseAddress(CVGroup), Address);
  return Socket;
}

// One port's datagrams, on a thread of its own: a blocking receive is the cheapest way to keep up.
void ListenOnWire(const TUdpSocket& Socket, const std::string& Port) {
  TOutput Output;
  std::vector<char> Buffer(65536);
  for (;;) {
    const int Received = recvfrom(Socket.Get(), Buffer.data(), static_cast<int>(Buffer.size()), 0, nullptr, nullptr);
    if (Received == SOCKET_ERROR) {
      Output.Flush();
      continue;
    }
    if (Received < static_cast<int>(CVHeaderSize)) continue;
    const long long Time = Counter();
    Output.Line("d " + Port + " " + Id(Buffer.data() + CVHeaderSize, Received - CVHeaderSize) + " " +
                std::to_string(Time));
  }
}

int Wire(const std::string& Address, const std::vector<std::string>& Ports) {
  const TWinsockSession Winsock;
  std::vector<TUdpSocket> Sockets;
  for (const std::string& Port : Ports)
    Sockets.push_back(JoinedSocket(ParseAddress(Address.c_str()), static_cast<unsigned short>(std::stoul(Port))));
  PrintNow("freq " + std::to_string(Frequency()));
  PrintNow("listening");
  EndWithStandardInput();
  std::vector<std::thread> Listeners;
  for (std::size_t I = 0; I < Ports.size(); ++I) Listeners.emplace_back(ListenOnWire, std::cref(Sockets[I]), Ports[I]);
  for (std::thread& Listener : Listeners) Listener.join();
  return 0;
}

// What a hand-off from a worker thread to a thread in its message loop costs: SendMessageW until
// the handler starts and until it returns, and PostMessageW until the handler starts, each on
// its own (1 ms apart).
int Handoff(long Count) {
  const long long Freq = Frequency();
  std::vector<long long> Sent, SentBack, Posted;
  long long Started = 0;
  const TUtilWindow Window([&](UINT Msg, WPARAM, LPARAM LParam, LRESULT& Result) {
    if (Msg != WM_APP && Msg != WM_APP + 1) return false;
    const long long Now = Counter();
    (Msg == WM_APP ? Sent : Posted).push_back(Now - (Msg == WM_APP ? Started : static_cast<long long>(LParam)));
    Result = 0;
    return true;
  });
  const DWORD MainThread = GetCurrentThreadId();
  std::thread Worker([&] {
    for (long I = 0; I < Count; ++I, Sleep(1)) {
      Started = Counter();
      SendMessageW(Window.Handle(), WM_APP, 0, 0);
      SentBack.push_back(Counter() - Started);
    }
    for (long I = 0; I < Count; ++I, Sleep(1)) PostMessageW(Window.Handle(), WM_APP + 1, 0, Counter());
    Sleep(50);
    PostThreadMessageW(MainThread, WM_QUIT, 0, 0);
  });
  MSG Msg;
  while (GetMessageW(&Msg, nullptr, 0, 0) > 0) DispatchMessageW(&Msg);
  Worker.join();
  const auto Print = [Freq](const char* Name, std::vector<long long> Ticks) {
    std::sort(Ticks.begin(), Ticks.end());
    const auto At = [&](double P) { return 1e6 * Ticks[static_cast<std::size_t>(P * (Ticks.size() - 1))] / Freq; };
    std::printf("%s p50 %.0f us p99 %.0f us max %.0f us\n", Name, At(0.5), At(0.99), At(1.0));
  };
  Print("send, to the handler:   ", Sent);
  Print("send, there and back:   ", SentBack);
  Print("post, to the handler:   ", Posted);
  return 0;
}

// The moment, then the message right after it: what the window gets follows the moment.
int Now(HWND Window, UINT Message, WPARAM WParam) {
  const long long Time = Counter();
  if (Message && !PostMessageW(Window, Message, WParam, 0)) {
    std::printf("PostMessageW to window %p failed: error %lu\n", static_cast<void*>(Window), GetLastError());
    return 1;
  }
  PrintNow("now " + std::to_string(Time));
  return 0;
}

int Usage() {
  std::fputs(
      "usage: stopwatch write NAME COUNT SIZE RATE TAG\n"
      "       stopwatch collect NAME\n"
      "       stopwatch now [CLASS MSG [WPARAM]]\n"
      "       stopwatch handoff COUNT\n"
      "       stopwatch wire ADDRESS PORT...\n",
      stderr);
  return 2;
}

}  // namespace

int wmain(int Argc, wchar_t** Argv) {
  std::vector<std::string> Args;
  for (int I = 1; I < Argc; ++I) {
    std::string Arg;
    for (const wchar_t* C = Argv[I]; *C; ++C) Arg += static_cast<char>(*C);  // names and numbers: ASCII
    Args.push_back(Arg);
  }
  if (Args.size() == 6 && Args[0] == "write")
    return Write(FromWide(Argv[2]), std::stol(Args[2]), std::stoul(Args[3]), std::stod(Args[4]), Args[5]);
  if (Args.size() == 2 && Args[0] == "collect") return Collect(FromWide(Argv[2]));
  if (Args.size() >= 1 && Args.size() <= 4 && Args[0] == "now" && Args.size() != 2)
    return Now(Args.size() > 1 ? FindWindowW(Argv[2], nullptr) : nullptr, Args.size() > 2 ? std::stoul(Args[2]) : 0,
               Args.size() > 3 ? std::stoull(Args[3]) : 0);
  if (Args.size() == 2 && Args[0] == "handoff") return Handoff(std::stol(Args[1]));
  if (Args.size() >= 3 && Args[0] == "wire") return Wire(Args[1], {Args.begin() + 2, Args.end()});
  return Usage();
}
