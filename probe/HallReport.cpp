#include "probe/HallReport.h"

#include <algorithm>
#include <map>

#include "probe/ExitCode.h"
#include "probe/Language.h"
#include "probe/LocalTime.h"
#include "probe/Role.h"
#include "probe/TextLines.h"
#include "transport/MulticastEndpoint.h"

namespace {

constexpr std::int64_t BehindMs = 5000;  // texts reach every PC at once; answers come within a second or two

// Control characters of a name from the network shown as "?".
std::string Shown(std::string Text) {
  for (char& C : Text)
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F) C = '?';
  return Text;
}

std::string NameOf(const THallPC& PC) {
  return PC.Answer.ComputerName.empty() ? PC.Address : Shown(PC.Answer.ComputerName);
}

class THallLines {
public:
  THallLines(const THallFacts& Facts)
      : FFacts(Facts), FNewest(NewestText(Facts.Answers, Facts.Heard.value_or(std::vector<THeardSender>{}))) {}

  void Head(const std::string& Text) { AddWrapped(FLines, Text); }
  void Detail(const std::string& Text) { AddWrapped(FLines, Text, "  ", 4); }
  void Problem(const std::string& Text) {
    AddWrapped(FLines, Say({"PROBLEM: ", "PROBLEM: "}) + Text, "  ", 4);
    ++FProblems;
  }

  // "198.18.0.1 (SAAL-PC1)", "198.18.0.5 (this PC)" or the address alone.
  std::string Source(const std::string& Address) const {
    for (const THallPC& PC : FFacts.Answers)
      if (PC.Address == Address && !PC.Answer.ComputerName.empty()) return Address + " (" + NameOf(PC) + ")";
    if (std::find(FFacts.OwnAddresses.begin(), FFacts.OwnAddresses.end(), Address) != FFacts.OwnAddresses.end())
      return Address + Say({" (this PC)", " (dieser PC)"});
    return Address;
  }
  std::string When(std::int64_t Time) const { return WhenText(Time, FFacts.Now); }
  std::string Ago(std::int64_t Time) const { return DurationText(FFacts.Now - Time); }

  void Answered(const THallPC& PC) {
    const THallAnswer& A = PC.Answer;
    Head(NameOf(PC) + "  " + PC.Address + "  " + Shown(A.Program) + " " + Shown(A.ProgramVersion));
    Listening(PC);
    Texts(PC);
    Cantivo(PC);
  }

  void NotAnswering(const TRememberedPC& PC) {
    Head(Shown(PC.Name) + Say({"  not answering", "  antwortet nicht"}));
    Problem(
        Say({"it did not answer; it last answered at %1 from %2. The PC may be off or asleep, echopoint may not "
             "run there, or a firewall or a switch keeps the question (UDP port %3) away, and then the texts "
             "too. On that PC: echoprobe status.",
             "er hat nicht geantwortet; zuletzt antwortete er um %1 von %2. Der PC ist wom\303\266glich aus oder im "
             "Ruhezustand, echopoint l\303\244uft dort nicht, oder eine Firewall oder ein Switch h\303\244lt die Frage "
             "(UDP-Port %3) fern, und dann auch die Texte. An diesem PC: echoprobe status."},
            {When(PC.LastAnswered), PC.Address, std::to_string(CVPort)}));
  }

  void Senders() {
    std::map<std::string, std::int64_t> Newest;
    const auto Note = [&](const std::string& Address, std::int64_t At) {
      auto [Entry, Added] = Newest.emplace(Address, At);
      if (!Added) Entry->second = std::max(Entry->second, At);
    };
    for (const THallPC& PC : FFacts.Answers)
      if (const std::optional<std::int64_t> At = LastTextAt(PC))
        Note(AddressText(PC.Answer.LastText->From.Address), *At);
    for (const THeardSender& Sender : FFacts.Heard.value_or(std::vector<THeardSender>{}))
      Note(Sender.Address, Sender.LastAt);
    if (Newest.empty() && !FFacts.Answers.empty())
      Head(
          Say({"No PC has heard a text yet: is Cantivo operated, and does echocaster run on that PC?",
               "Noch kein PC hat einen Text geh\303\266rt: wird Cantivo bedient, und l\303\244uft echocaster an diesem "
               "PC?"}));
    for (const auto& [Address, At] : Newest)
      Head(Say({"Texts come from %1, the last at %2 (%3 ago).", "Texte kommen von %1, der letzte um %2 (vor %3)."},
               {Source(Address), When(At), Ago(At)}));
  }

  THallReport Done(std::size_t Answered, std::size_t Missing, std::vector<TRememberedPC> Remembered) {
    std::string Summary;
    if (Answered + Missing == 0) {
      ++FProblems;
      Summary =
          Say({"No echopoint answered. Either none runs on these networks, or a firewall keeps the answers "
               "from this PC (echoprobe status shows its firewall rules).",
               "Kein echopoint hat geantwortet. Entweder l\303\244uft keines in diesen Netzen, oder eine Firewall "
               "h\303\244lt die Antworten von diesem PC fern (echoprobe status zeigt seine Firewall-Regeln)."});
    } else {
      Summary = SayCount(Answered, {"%1 PC answered", "%1 PC hat geantwortet"},
                         {"%1 PCs answered", "%1 PCs haben geantwortet"});
      if (Missing) Summary += Say({", %1 did not", ", %1 nicht"}, {std::to_string(Missing)});
      Summary += "; " + (FProblems ? SayCount(FProblems, {"%1 problem found.", "%1 Problem gefunden."},
                                              {"%1 problems found.", "%1 Probleme gefunden."})
                                   : Say({"no problem found.", "kein Problem gefunden."}));
    }
    FLines.push_back("");
    Head(Summary);
    return {FLines, FProblems ? ExitProblem : ExitOk, std::move(Remembered)};
  }

  std::vector<std::string> FLines;

private:
  void Listening(const THallPC& PC) {
    const std::optional<THallListening>& L = PC.Answer.Listening;
    if (!L)
      return Problem(
          Say({"echopoint runs there but does not listen, so that PC cannot follow: end echopoint there "
               "(tray icon: Exit) and start it again; echoprobe status on that PC says more.",
               "echopoint l\303\244uft dort, horcht aber nicht, also kann dieser PC nicht folgen: echopoint "
               "dort beenden (Tray-Symbol: Beenden) und wieder starten; echoprobe status an diesem PC sagt "
               "mehr."}));
    Detail(Say({"listens on %1 since %2", "horcht auf %1 seit %2"}, {Where(*L), When(ListeningSince(PC))}));
  }

  void Texts(const THallPC& PC) {
    const THallAnswer& A = PC.Answer;
    if (const std::optional<std::int64_t> At = LastTextAt(PC))
      Detail(Say({"last text at %1 (%2 ago) from %3", "letzter Text um %1 (vor %2) von %3"},
                 {When(*At), Ago(*At), Source(AddressText(A.LastText->From.Address))}));
    else
      Detail(Say({"no text yet", "noch kein Text"}));
    Detail(Counts(A));
    if (A.Listening && HearsNothingWhileOthersDo(PC, FNewest)) {
      const std::string Lag =
          A.LastText ? Say({"its last text came at %1, while other PCs heard texts until %2.",
                            "sein letzter Text kam um %1, w\303\244hrend andere PCs bis %2 Texte h\303\266rten."},
                           {When(*LastTextAt(PC)), When(*FNewest)})
                     : Say({"it has heard nothing since its echopoint started listening at %1, while other PCs heard "
                            "texts until %2.",
                            "er hat nichts geh\303\266rt, seit sein echopoint um %1 zu horchen begann, w\303\244hrend "
                            "andere PCs bis %2 Texte h\303\266rten."},
                           {When(ListeningSince(PC)), When(*FNewest)});
      Problem(Lag + " " +
              Say({"It listens on %1: if that is not the hall's network, disable that adapter on that PC (echoprobe "
                   "adapters there shows the order); otherwise a firewall or a switch keeps the texts (UDP port %2) "
                   "away from it.",
                   "Er horcht auf %1: ist das nicht das Netz des Saals, diesen Adapter an jenem PC deaktivieren "
                   "(echoprobe adapters dort zeigt die Reihenfolge); sonst h\303\244lt eine Firewall oder ein Switch "
                   "die Texte (UDP-Port %2) von ihm fern."},
                  {Where(*A.Listening), std::to_string(CVPort)}));
    }
  }

  void Cantivo(const THallPC& PC) {
    const THallAnswer& A = PC.Answer;
    switch (A.Mailslot) {
      case TMailslotState::Exists:
        Detail(Say({"Cantivo listens", "Cantivo wartet"}));
        break;
      case TMailslotState::Unknown:
        Detail(Say({"whether Cantivo listens cannot be told", "ob Cantivo wartet, ist nicht feststellbar"}));
        break;
      case TMailslotState::Missing:
        return Problem(
            Say({"Cantivo does not run there, or does not listen (its mailslot Cantivo\\Messages is "
                 "missing), so the texts go nowhere: start Cantivo on that PC.",
                 "Cantivo l\303\244uft dort nicht oder wartet nicht (sein Mailslot Cantivo\\Messages fehlt), "
                 "also gehen die Texte ins Leere: Cantivo an diesem PC starten."}));
    }
    if (A.WriteFailure && A.WriteFailure->Still)
      Problem(Say({"the last text could not be handed to Cantivo (at %1, system error %2): start Cantivo there again.",
                   "der letzte Text lie\303\237 sich Cantivo nicht \303\274bergeben (um %1, Systemfehler %2): Cantivo "
                   "dort neu starten."},
                  {When(PC.ReceivedAt - static_cast<std::int64_t>(A.WriteFailure->AgoMs)),
                   std::to_string(A.WriteFailure->Error)}));
  }

  static std::string Where(const THallListening& L) {
    if (L.Address == 0) return Say({"any address", "jeder Adresse"});
    return AddressText(L.Address) + (L.Adapter.empty() ? "" : " (" + Shown(L.Adapter) + ")");
  }

  static std::string Counts(const THallAnswer& A) {
    std::uint64_t Dropped = 0;
    std::string Reasons;
    for (std::size_t I = 1; I < A.Dropped.size(); ++I) {
      if (A.Dropped[I] == 0) continue;
      Dropped += A.Dropped[I];
      Reasons += (Reasons.empty() ? "" : ", ") + std::to_string(A.Dropped[I]) + " " +
                 std::string(DatagramFaultText(static_cast<TDatagramFault>(I), ProbeLanguage()));
    }
    return Say({"%1 delivered, %2 dropped", "%1 zugestellt, %2 verworfen"},
               {std::to_string(A.Delivered), std::to_string(Dropped)}) +
           (Reasons.empty() ? "" : " (" + Reasons + ")");
  }

  const THallFacts& FFacts;
  std::optional<std::int64_t> FNewest;
  std::size_t FProblems = 0;
};

// The first answer of each computer: a PC asked on two adapters may answer twice.
std::vector<const THallPC*> OnePerComputer(const std::vector<THallPC>& Answers) {
  std::vector<const THallPC*> Found;
  for (const THallPC& PC : Answers)
    if (std::none_of(Found.begin(), Found.end(),
                     [&](const THallPC* Other) { return SameComputer(NameOf(*Other), NameOf(PC)); }))
      Found.push_back(&PC);
  return Found;
}

}  // namespace

std::int64_t ListeningSince(const THallPC& PC) {
  return PC.ReceivedAt - static_cast<std::int64_t>(PC.Answer.Listening ? PC.Answer.Listening->ForMs : 0);
}

std::optional<std::int64_t> LastTextAt(const THallPC& PC) {
  if (!PC.Answer.LastText) return std::nullopt;
  return PC.ReceivedAt - static_cast<std::int64_t>(PC.Answer.LastText->AgoMs);
}

std::optional<std::int64_t> NewestText(const std::vector<THallPC>& Answers, const std::vector<THeardSender>& Heard) {
  std::optional<std::int64_t> Newest;
  const auto Note = [&](std::int64_t At) { Newest = std::max(Newest.value_or(At), At); };
  for (const THallPC& PC : Answers)
    if (const std::optional<std::int64_t> At = LastTextAt(PC)) Note(*At);
  for (const THeardSender& Sender : Heard) Note(Sender.LastAt);
  return Newest;
}

bool HearsNothingWhileOthersDo(const THallPC& PC, std::optional<std::int64_t> Newest) {
  if (!Newest || !PC.Answer.Listening || ListeningSince(PC) > *Newest - BehindMs) return false;
  const std::optional<std::int64_t> Own = LastTextAt(PC);
  return !Own || *Own < *Newest - BehindMs;
}

THallReport HallReport(const THallFacts& Facts) {
  THallLines Report(Facts);
  if (Facts.AskedOn.empty()) {
    Report.Head(Say({"No adapter is up with an IPv4 address: nobody could be asked.",
                     "Kein Adapter ist mit einer IPv4-Adresse aktiv: niemand lie\303\237 sich fragen."}));
    return {Report.FLines, ExitProblem, Facts.Remembered};
  }
  std::string Asked;
  for (const std::string& Adapter : Facts.AskedOn) Asked += (Asked.empty() ? "" : ", ") + Adapter;
  Report.Head(Say({"Asked on %1:", "Gefragt auf %1:"}, {Asked}));
  Report.FLines.push_back("");

  const std::vector<const THallPC*> Answered = OnePerComputer(Facts.Answers);
  std::vector<TRememberedPC> Seen;
  for (const THallPC* PC : Answered) Seen.push_back({NameOf(*PC), PC->Address, PC->ReceivedAt});
  std::vector<TRememberedPC> Remembered = Remember(Facts.Remembered, Seen);
  std::size_t Missing = 0;
  for (const TRememberedPC& PC : Remembered) {
    const auto Answer = std::find_if(Answered.begin(), Answered.end(),
                                     [&](const THallPC* Other) { return SameComputer(NameOf(*Other), PC.Name); });
    if (Answer != Answered.end()) {
      Report.Answered(**Answer);
    } else {
      Report.NotAnswering(PC);
      ++Missing;
    }
  }
  Report.FLines.push_back("");
  Report.Senders();
  return Report.Done(Answered.size(), Missing, std::move(Remembered));
}
