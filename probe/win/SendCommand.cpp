#include <windows.h>

#include <cstdio>

#include "platform/Wide.h"
#include "probe/ArrivalLine.h"
#include "probe/ExitCode.h"
#include "probe/Verdict.h"
#include "probe/win/Commands.h"
#include "probe/win/Console.h"
#include "support/Utf8.h"
#include "transport/Datagram.h"
#include "transport/MulticastEndpoint.h"
#include "transport/win/CVUDPSender.h"

namespace {

// "echoprobe test from PC2 at 10:15:02": plain text that asks Cantivo for nothing.
std::u16string TestText() {
  wchar_t Name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD Size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(Name, &Size)) Size = 0;
  SYSTEMTIME Now;
  GetLocalTime(&Now);
  char Time[16];
  std::snprintf(Time, sizeof Time, "%02u:%02u:%02u", Now.wHour, Now.wMinute, Now.wSecond);
  return u"echoprobe test from " + FromWide(Name, Size) + u" at " + AsciiToUnicode(Time);
}

}  // namespace

int RunSend(const std::optional<std::string>& Text) {
  const std::u16string Message =
      Text ? Utf8DecodeStrict(reinterpret_cast<const std::uint8_t*>(Text->data()), Text->size()).value_or(u"")
           : TestText();
  TCVUDPSender Sender;
  Sender.Send(Message);
  const TBytes Data = BuildDatagram(Message);
  PrintLine("Sent " + std::to_string(Data.size()) + " bytes to " + CVGroup + ":" + std::to_string(CVPort) + ", TTL " +
            std::to_string(CVTimeToLive) + ": \"" + Excerpt(Message, ExcerptLength) + "\"");
  const TVerdict Verdict = JudgeDatagram(Data);
  if (!Verdict.Delivered) PrintLine("echopoint drops it: " + Verdict.Reason + ".");
  return ExitOk;
}
