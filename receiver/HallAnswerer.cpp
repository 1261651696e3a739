#include "receiver/HallAnswerer.h"

#include <windows.h>

#include "platform/DebugTrail.h"
#include "platform/LocalAddresses.h"
#include "platform/MailSlot.h"
#include "platform/Socket.h"
#include "support/Utf8.h"
#include "support/win/CodePage.h"
#include "support/win/DUtilWin.h"
#include "transport/HallAnswer.h"

namespace {

// The adapters' subnets; none when the list cannot be read, so that nobody is answered then.
std::vector<TSubnet> OwnSubnets() {
  std::vector<TSubnet> Subnets;
  try {
    for (const TLocalAddress& Address : LocalAddresses())
      if (Address.Family == AF_INET) Subnets.push_back({ntohl(Address.IPv4.s_addr), Address.PrefixLength});
  } catch (const Exception&) {
  }
  return Subnets;
}

std::string ComputerName() {
  wchar_t Name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD Size = MAX_COMPUTERNAME_LENGTH + 1;
  return GetComputerNameW(Name, &Size) ? Utf8Encode(FromWide(Name, Size)) : "";
}

// The name of the adapter that holds Address; empty for any address or when none does.
std::string AdapterOf(std::uint32_t Address) {
  try {
    for (const TAdapter& Adapter : Adapters(true))
      for (const TAdapterAddress& Entry : Adapter.Addresses)
        if (Entry.Address.Family == AF_INET && ntohl(Entry.Address.IPv4.s_addr) == Address && Address != 0)
          return Utf8Encode(Adapter.Name);
  } catch (const Exception&) {
  }
  return "";
}

// Opening Cantivo's mailslot tells whether it exists; nothing is written.
TMailslotState CantivoMailslot() {
  if (OpenMailSlotForWriting(u"Cantivo\\Messages").Valid()) return TMailslotState::Exists;
  const DWORD Error = GetLastError();
  return Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND ? TMailslotState::Missing
                                                                        : TMailslotState::Unknown;
}

}  // namespace

THallAnswerer::THallAnswerer(TCVUDPReceiver& Receiver) : FReceiver(Receiver), FPolicy(OwnSubnets) {}

void THallAnswerer::Question(const TDatagram& Datagram) {
  TReceiverFigures& Figures = FReceiver.Figures();
  ++Figures.Questions;
  const std::optional<THallQuestion> Question = ParseHallQuestion(Datagram.Data);
  const TIPv4Endpoint Asker = {ntohl(Datagram.From.sin_addr.s_addr), ntohs(Datagram.From.sin_port)};
  if (!Question || FPolicy.Decide(Asker, GetTickCount64()) != TAnswerRefusal::None) return;
  THallAnswer Answer = Figures.Answer(FReceiver.Active(), GetTickCount64());
  Answer.Nonce = Question->Nonce;
  Answer.Program = "echopoint";
  Answer.ProgramVersion = CV_VERSION;
  Answer.ComputerName = ComputerName();
  Answer.Language = LanguageTag.In(UserUILanguage());
  if (Answer.Listening) Answer.Listening->Adapter = AdapterOf(Answer.Listening->Address);
  Answer.Mailslot = CantivoMailslot();
  try {
    TUdpSocket Socket = TUdpSocket::Create();
    Socket.SendTo(BuildHallAnswer(Answer), Datagram.From.sin_addr, Asker.Port);
    ++Figures.Answered;
  } catch (const Exception& E) {
    DebugTrail(u"THallAnswerer: " + AsciiToUnicode(EndpointText(Asker)) + u": " + E.Message());
  }
}
