#include <windows.h>

#include <cstdio>

#include "probe/ArrivalLine.h"
#include "probe/Commands.h"
#include "probe/ExitCode.h"
#include "probe/Language.h"
#include "probe/Verdict.h"
#include "probe/win/Console.h"
#include "support/Utf8.h"
#include "support/win/CodePage.h"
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

int RunSend(const TCommandLine& Line) {
  const std::optional<std::string>& Text = Line.Text;
  const std::u16string Message =
      Text ? Utf8DecodeStrict(reinterpret_cast<const std::uint8_t*>(Text->data()), Text->size()).value_or(u"")
           : TestText();
  TCVUDPSender Sender;
  Sender.Send(Message);
  const TBytes Data = BuildDatagram(Message);
  PrintLine(Say({"Sent %1 bytes to %2:%3, TTL %4: \"%5\"", "%1 Bytes an %2:%3 gesendet, TTL %4: \"%5\""},
                {std::to_string(Data.size()), CVGroup, std::to_string(CVPort), std::to_string(CVTimeToLive),
                 Excerpt(Message, ExcerptLength)}));
  const TVerdict Verdict = JudgeDatagram(Data);
  if (!Verdict.Delivered())
    PrintLine(Say({"echopoint drops it: %1.", "echopoint verwirft es: %1."}, {Verdict.Reason()}));
  return ExitOk;
}
