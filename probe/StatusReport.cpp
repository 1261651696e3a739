/*
 * Turns the facts in a TStatusFacts into the lines and the exit code of a status report.
 * StatusReport settles the PC's role first, then calls one function per topic, each of which adds
 * findings to a shared TReport. The role decides which topics appear and, passed on as Needed,
 * whether something missing counts as a problem or is merely mentioned. TReport counts the
 * problems and remembers whether anything could not be told; Done must come last, since it draws
 * the closing sentence and the exit code from both.
 */
#include "probe/StatusReport.h"

#include <algorithm>

#include "probe/ExitCode.h"
#include "probe/Language.h"
#include "probe/LocalTime.h"
#include "probe/TextLines.h"
#include "transport/MulticastEndpoint.h"

namespace {

constexpr std::size_t LabelWidth = 20;  // "Cantivo\\RemoteSender"
// Two spaces before the label and two after it: 2 + 20 + 2 puts the texts in column 24.
constexpr std::size_t TextColumn = 2 + LabelWidth + 2;

// Collects the lines together with what the verdict needs. Findings must go through Finding or
// CannotTell, because text added with Line alone never affects the exit code.
class TReport {
public:
  void Line(const std::string& Text, std::string Head = "", std::size_t Indent = 0) {
    AddWrapped(FLines, Text, std::move(Head), Indent);
  }
  // One finding: a label, then the text, marked as a problem where it is one.
  void Finding(const std::string& Label, const std::string& Text, bool Problem = false) {
    std::string Column = "  " + Label;
    // A label longer than LabelWidth pushes its text to the right but keeps two spaces. "network"
    // takes 9 characters with its indent and is filled up to 24. The width is counted in bytes,
    // which fits because the labels are plain ASCII in both languages.
    Column.resize(std::max(Column.size() + 2, TextColumn), ' ');
    Line((Problem ? Say({"PROBLEM: ", "PROBLEM: "}) : "") + Text, Column, TextColumn);
    if (Problem) ++FProblems;
  }
  // Not counted as a problem, but it keeps Done from reporting plain success.
  void CannotTell(const std::string& Label, const std::string& Error) {
    Finding(Label, Say({"cannot tell: %1", "nicht feststellbar: %1"}, {Error}));
    FUnknown = true;
  }
  // A problem outranks an unknown: one of each gives "1 problem found." and ExitProblem. ExitError
  // is returned only when nothing was found wrong but something could not be told.
  TStatusReport Done() {
    if (FProblems > 0)
      Line(SayCount(FProblems, {"%1 problem found.", "%1 Problem gefunden."},
                    {"%1 problems found.", "%1 Probleme gefunden."}));
    else if (FUnknown)
      Line(Say({"No problem found, but not everything could be checked.",
                "Kein Problem gefunden, aber nicht alles lie\303\237 sich pr\303\274fen."}));
    else
      Line(Say({"No problem found.", "Kein Problem gefunden."}));
    return {FLines, FProblems > 0 ? ExitProblem : FUnknown ? ExitError : ExitOk};
  }

private:
  std::vector<std::string> FLines;
  std::size_t FProblems = 0;
  bool FUnknown = false;
};

std::string Pids(const std::vector<unsigned long>& Pids) {
  std::string Text;
  for (const unsigned long Pid : Pids) Text += (Text.empty() ? "" : ", ") + std::to_string(Pid);
  return Text;
}

std::string RoleSentence(TRole Role) {
  switch (Role) {
    case TRole::Operates:
      return Say({"Cantivo is operated on this PC.", "An diesem PC wird Cantivo bedient."});
    case TRole::Follows:
      return Say({"This PC follows.", "Dieser PC folgt."});
    case TRole::Both:
      return Say({"Cantivo is operated on this PC, and it follows too.",
                  "An diesem PC wird Cantivo bedient, und er folgt auch."});
  }
  // Reached only for a value outside the enum, as each role returns above.
  return "";
}

// Opens the report with version, folder, installed programs and role. It asks StatusRole just as
// StatusReport does, so the role stated here is the one the findings are judged by.
void Head(TReport& Report, const TStatusFacts& Facts) {
  Report.Line("echoprobe " + Facts.Version + Say({" in %1", " in %1"}, {Facts.Folder}));
  std::string Installed;
  if (Facts.EchocasterInstalled) Installed = "echocaster " + *Facts.EchocasterInstalled;
  if (Facts.EchopointInstalled)
    Installed += std::string(Installed.empty() ? "" : ", ") + "echopoint " + *Facts.EchopointInstalled;
  if (!Installed.empty()) Report.Line(Say({"Installed here: %1.", "Hier installiert: %1."}, {Installed}));
  const std::optional<TRole> Role = StatusRole(Facts);
  // StatusRole returns a given role unchanged, so Role has a value in this branch. A given role is
  // worded differently so that the reader sees it was not derived from the installed programs.
  if (Facts.GivenRole)
    Report.Line(Say({"Role as given: %1", "Rolle laut --role: %1"}, {RoleSentence(*Role)}));
  else if (Role)
    Report.Line(RoleSentence(*Role));
  else
    Report.Line(
        Say({"Neither echocaster.exe nor echopoint.exe lies beside echoprobe.exe, so this PC's role is "
             "unknown: for a verdict, give it: echoprobe status --role operates|follows|both",
             "Weder echocaster.exe noch echopoint.exe liegt neben echoprobe.exe, die Rolle dieses PCs ist "
             "also unbekannt: f\303\274r ein Urteil angeben: echoprobe status --role operates|follows|both"}));
}

// Running holds the pids of all copies found. Several copies are a problem even where the role
// does not need the program; no copy is one only where it does. With pids 12 and 34 the text says
// that 2 copies run (pid 12, 34).
void Program(TReport& Report, const char* Name, const std::vector<unsigned long>& Running, bool Needed) {
  if (Running.size() > 1)
    Report.Finding(Name,
                   Say({"%1 copies run (pid %2): end them all (tray icon: Exit) and start one",
                        "%1 Kopien laufen (PID %2): alle beenden (Tray-Symbol: Beenden) und eine starten"},
                       {std::to_string(Running.size()), Pids(Running)}),
                   true);
  else if (Running.size() == 1)
    Report.Finding(Name, Say({"running (pid %1)", "l\303\244uft (PID %1)"}, {Pids(Running)}));
  else if (Needed)
    Report.Finding(Name,
                   Say({"not running: start it from the Start menu, or log on again",
                        "l\303\244uft nicht: im Startmen\303\274 starten oder neu anmelden"}),
                   true);
  else
    Report.Finding(Name, Say({"not running", "l\303\244uft nicht"}));
}

// What a mailslot's state says, by whether it exists and whether its program runs. Missing is
// a problem wherever the mailslot is needed; existing without the program only where noted.
struct TMailslotTexts {
  // "Running" and "Idle" refer to the program passed as Runs, which need not be the one that owns
  // the mailslot.
  TText ExistsRunning, ExistsIdle, MissingRunning, MissingIdle;
  // True for a mailslot that the program itself should own, where existing without it means that
  // another program took the name.
  bool ExistsIdleIsProblem;
};

// Chooses one of four texts by State and Runs. Needed only decides whether the finding is a
// problem and leaves the wording alone, so a PC of unknown role gets the same information without
// a verdict. An unknown state ends before Runs is looked at, since neither set of texts would be
// true.
void Mailslot(TReport& Report, const std::string& Label, const TFinding& Found, bool Runs, bool Needed,
              const TMailslotTexts& Texts) {
  switch (Found.State) {
    case TFound::Unknown:
      return Report.CannotTell(Label, Found.Error);
    case TFound::Yes:
      if (Runs) return Report.Finding(Label, Say(Texts.ExistsRunning));
      return Report.Finding(Label, Say(Texts.ExistsIdle), Needed && Texts.ExistsIdleIsProblem);
    case TFound::No:
      return Report.Finding(Label, Say(Runs ? Texts.MissingRunning : Texts.MissingIdle), Needed);
  }
}

// Here the program that runs is also the reader: echocaster should own this mailslot. Hence the
// final true: if it exists while echocaster does not run, that is a problem on a PC that needs
// echocaster.
void RemoteSender(TReport& Report, const TStatusFacts& Facts, bool Needed) {
  Mailslot(Report, "Cantivo\\RemoteSender", Facts.RemoteSender, !Facts.Echocasters.empty(), Needed,
           {{"exists: echocaster reads what Cantivo writes", "besteht: echocaster liest, was Cantivo schreibt"},
            {"exists, but echocaster does not run: another program owns it",
             "besteht, aber echocaster l\303\244uft nicht: ein anderes Programm besitzt ihn"},
            {"missing, although echocaster runs: it could not create it",
             "fehlt, obwohl echocaster l\303\244uft: es konnte ihn nicht anlegen"},
            {"missing: echocaster does not run, and what Cantivo writes goes nowhere",
             "fehlt: echocaster l\303\244uft nicht, und was Cantivo schreibt, geht ins Leere"},
            true});
}

// Cantivo listens on this mailslot and echopoint writes to it, so Runs tells about the writer, not
// the owner. It only decides whether the text mentions echopoint's texts. Existing without
// echopoint is normal here, hence the final false; a stopped echopoint is reported by Program.
void Messages(TReport& Report, const TStatusFacts& Facts, bool Needed) {
  Mailslot(Report, "Cantivo\\Messages", Facts.Messages, !Facts.Echopoints.empty(), Needed,
           {{"exists: Cantivo listens for echopoint's texts", "besteht: Cantivo wartet auf echopoints Texte"},
            {"exists: Cantivo listens", "besteht: Cantivo wartet"},
            {"missing: Cantivo does not run or does not listen, and echopoint's texts go nowhere",
             "fehlt: Cantivo l\303\244uft nicht oder wartet nicht, und echopoints Texte gehen ins Leere"},
            {"missing: Cantivo does not run or does not listen",
             "fehlt: Cantivo l\303\244uft nicht oder wartet nicht"},
            false});
}

void Port(TReport& Report, const TStatusFacts& Facts, bool Needed) {
  const std::string Label = Say({"UDP port %1", "UDP-Port %1"}, {std::to_string(CVPort)});
  // No list means that the holders could not be read; an empty list means that the port is free.
  // The two must stay apart, as only the second allows the conclusions below.
  if (!Facts.PortHolders) return Report.CannotTell(Label, Facts.PortError);
  // Several programs can hold the port on different addresses, so each holder gets its own
  // finding.
  for (const TPortHolder& Holder : *Facts.PortHolders) {
    // A holder whose name is empty does not match and is reported as a foreign program.
    if (IsProgram(Holder.Process, u"echopoint.exe"))
      Report.Finding(Label, Say({"held by %1", "gehalten von %1"}, {HolderText(Holder)}));
    else
      Report.Finding(Label,
                     Say({"held by %1: echopoint cannot bind it while that program runs",
                          "gehalten von %1: echopoint kann sich nicht binden, solange dieses Programm l\303\244uft"},
                         {HolderText(Holder)}),
                     Needed);
  }
  if (!Facts.PortHolders->empty()) return;
  // Always a problem, whatever Needed says: a running echopoint that holds no port hears nothing.
  if (!Facts.Echopoints.empty())
    return Report.Finding(Label,
                          Say({"free: echopoint runs but does not listen; its message box said why (see also "
                               "echoprobe adapters)",
                               "frei: echopoint l\303\244uft, horcht aber nicht; seine Meldung sagte, warum (siehe "
                               "auch echoprobe adapters)"}),
                          true);
  // Not marked as a problem, because echopoint does not run at this point and Program has already
  // reported that where the role needs it. Marking it here would count one cause twice.
  Report.Finding(Label, Say({"free: no program holds it", "frei: kein Programm h\303\244lt ihn"}));
}

// The first rule's fault where no rule of the name lets Program hear; none when one does.
std::optional<std::string> RulesFault(const TFirewallFinding& Found, const std::string& Program,
                                      std::optional<unsigned short> Port) {
  // One rule without a fault is enough, even after faulty ones, so the loop may not stop at the
  // first fault. With rules A (faulty), B (faulty) and C (good) the result is none; without C it
  // is A's fault. An empty list gives none as well, so the callers deal with a missing or unread
  // rule before they call.
  std::optional<std::string> First;
  for (const TFirewallRule& Rule : Found.Rules) {
    const std::optional<std::string> Fault = RuleFault(Rule, Program, Port);
    if (!Fault) return std::nullopt;
    if (!First) First = Fault;
  }
  return First;
}

// Goes from the least to the most known: state unknown, no rule, rule present but unread, rule
// with a fault, rule in order. Each step returns, so the later ones can rely on what the earlier
// ones ruled out.
void FirewallRule(TReport& Report, const TStatusFacts& Facts, bool Needed) {
  const std::string Label = Say({"firewall rule", "Firewall-Regel"});
  const TFirewallFinding& Found = Facts.FirewallRule;
  switch (Found.State) {
    case TFound::Unknown:
      return Report.CannotTell(Label, Found.Error);
    case TFound::No:
      return Report.Finding(Label,
                            Say({"no rule \"echopoint\": Windows Firewall may keep the datagrams from echopoint; "
                                 "run the setup again",
                                 "keine Regel \"echopoint\": die Windows-Firewall h\303\244lt die Datagramme "
                                 "wom\303\266glich von echopoint fern; das Setup erneut ausf\303\274hren"}),
                            Needed);
    case TFound::Yes:
      break;
  }
  // Uses Finding rather than CannotTell: the rule is known to exist, so the missing detail does
  // not by itself change the exit code.
  if (!Found.Read)
    return Report.Finding(Label, Say({"\"echopoint\" is there (whether it is on and lets echopoint hear cannot be told: "
                                      "%1)",
                                      "\"echopoint\" ist vorhanden (ob sie an ist und echopoint h\303\266ren l\303\244sst, "
                                      "ist nicht feststellbar: %1)"},
                                     {Found.Error}));
  if (const std::optional<std::string> Fault = RulesFault(Found, Facts.Folder + "\\echopoint.exe", CVPort))
    return Report.Finding(Label,
                          Say({"\"echopoint\" is there, but %1, so Windows Firewall may keep the datagrams from "
                               "echopoint: run the setup again",
                               "\"echopoint\" ist vorhanden, aber %1, also h\303\244lt die Windows-Firewall die "
                               "Datagramme wom\303\266glich von echopoint fern: das Setup erneut ausf\303\274hren"},
                              {*Fault}),
                          Needed);
  Report.Finding(Label, Say({"\"echopoint\" lets echopoint hear UDP port %1", "\"echopoint\" l\303\244sst echopoint "
                                                                              "UDP-Port %1 h\303\266ren"},
                            {std::to_string(CVPort)}));
}

// Never a problem for the PC's role: without it only echoprobe hall misses answers here.
void ProbeRule(TReport& Report, const TStatusFacts& Facts) {
  // Carries the same label as the rule for echopoint; the quoted rule name in the text tells the
  // two apart.
  const std::string Label = Say({"firewall rule", "Firewall-Regel"});
  const TFirewallFinding& Found = Facts.ProbeRule;
  // Stays silent, because CannotTell would turn the exit code into an error over something that
  // the role does not depend on.
  if (Found.State == TFound::Unknown) return;
  if (Found.State == TFound::Yes && !Found.Read)
    return Report.Finding(Label, Say({"\"echoprobe\" is there (whether it lets echoprobe hall hear the answers cannot "
                                      "be told)",
                                      "\"echoprobe\" ist vorhanden (ob sie echoprobe hall die Antworten h\303\266ren "
                                      "l\303\244sst, ist nicht feststellbar)"}));
  // A missing rule is treated as one more fault, so that both cases share the sentence below with
  // the reason put in. Here no port is passed to RulesFault, unlike for echopoint.
  const std::optional<std::string> Fault =
      Found.State == TFound::No
          ? std::optional<std::string>(Say({"there is none", "es gibt keine"}))
          : RulesFault(Found, Facts.Folder + "\\echoprobe.exe", std::nullopt);
  if (Fault)
    return Report.Finding(Label, Say({"\"echoprobe\": %1, so echoprobe hall may hear no answers on this PC; run "
                                      "the setup again",
                                      "\"echoprobe\": %1, also h\303\266rt echoprobe hall an diesem PC "
                                      "wom\303\266glich keine Antworten; das Setup erneut ausf\303\274hren"},
                                     {*Fault}));
  Report.Finding(Label, Say({"\"echoprobe\" lets echoprobe hall hear the answers",
                             "\"echoprobe\" l\303\244sst echoprobe hall die Antworten h\303\266ren"}));
}

std::string Where(const THallListening& Listening) {
  // Address 0 stands for listening on all addresses, so there is no adapter to name.
  if (Listening.Address == 0) return Say({"any address", "jeder Adresse"});
  return AddressText(Listening.Address) + (Listening.Adapter.empty() ? "" : " (" + Listening.Adapter + ")");
}

// What the texts not heard can mean, and what to try next.
std::string NotHeardAdvice(bool OthersHear) {
  // If no other PC heard anything either, perhaps nothing was sent, so the advice is to send a
  // text and look again. If others did hear, the texts exist and the cause lies on the way to this
  // PC or in the choice of adapter.
  if (!OthersHear)
    return Say({"turn a page on the operated PC and look again; echoprobe hall on this PC shows whether the other PCs "
                "hear",
                "am bedienten PC eine Seite weiterschalten und erneut nachsehen; echoprobe hall an diesem PC zeigt, "
                "ob die anderen PCs h\303\266ren"});
  return Say({"the texts do not reach this PC: a firewall or a switch keeps UDP port %1 away, or echopoint listens "
              "on an adapter the texts do not reach (echoprobe adapters); echoprobe hall shows the whole hall",
              "die Texte erreichen diesen PC nicht: eine Firewall oder ein Switch h\303\244lt UDP-Port %1 fern, "
              "oder echopoint horcht auf einem Adapter, den die Texte nicht erreichen (echoprobe adapters); "
              "echoprobe hall zeigt den ganzen Saal"},
             {std::to_string(CVPort)});
}

// Where echopoint chooses to listen: the setup's network, or its own rule.
void ListenSetting(TReport& Report, const TStatusFacts& Facts) {
  const std::string Label = Say({"network", "Netz"});
  // An empty setting is a valid choice, not a fault: echopoint then follows its own rule.
  if (Facts.ListenSetting.empty())
    return Report.Finding(Label, Say({"none named: echopoint takes the first address of a hardware adapter, else the "
                                      "first (echoprobe adapters; the setup's /LISTEN= names another)",
                                      "keins genannt: echopoint nimmt die erste Adresse eines Hardware-Adapters, "
                                      "sonst die erste (echoprobe adapters; /LISTEN= des Setups nennt ein anderes)"}));
  // Checked after the empty case, so the text has a value to quote. It is a problem even when the
  // role is unknown, because a setting that was made cannot take effect.
  if (!Facts.ListenSettingValid)
    return Report.Finding(Label,
                          Say({"the setup's %1 is neither a network nor an adapter's name: run the setup again with "
                               "a right /LISTEN= (such as /LISTEN=192.168.10.0/24)",
                               "%1 des Setups ist weder ein Netz noch der Name eines Adapters: das Setup erneut mit "
                               "einem richtigen /LISTEN= ausf\303\274hren (etwa /LISTEN=192.168.10.0/24)"},
                              {Facts.ListenSetting}),
                          true);
  Report.Finding(Label, Say({"%1, named by the setup (/LISTEN=)", "%1, vom Setup genannt (/LISTEN=)"},
                            {Facts.ListenSetting}));
}

// Judges what echopoint itself reported: first whether it answered, then whether and where it
// listens, and last how fresh its latest text is compared with the other PCs. To be called only
// when Facts.Hearing.Asked is set; otherwise a question never put would be reported as unanswered.
void Hearing(TReport& Report, const TStatusFacts& Facts) {
  const THearing& Hearing = Facts.Hearing;
  const std::string Listens = Say({"listening", "horcht"}), Last = Say({"last text", "letzter Text"});
  if (!Hearing.Answer)
    return Report.CannotTell(Listens, Say({"echopoint did not answer echoprobe's question (an older version?)",
                                            "echopoint hat echoprobes Frage nicht beantwortet (eine \303\244ltere "
                                            "Version?)"}));
  const THallPC& Own = *Hearing.Answer;
  // The lines below read Own.Answer.Listening without a further check, so this return has to stay
  // ahead of them.
  if (!Own.Answer.Listening) return Report.Finding(Listens, Say({"nowhere", "nirgends"}), true);
  Report.Finding(Listens, Say({"on %1 since %2", "auf %1 seit %2"},
                              {Where(*Own.Answer.Listening), WhenText(ListeningSince(Own), Facts.Now)}));
  const std::optional<std::int64_t> Newest = NewestText(Hearing.Others, {});
  // Newest is read without a check when Behind is true, so HearsNothingWhileOthersDo may return
  // true only if Newest has a value.
  const bool Behind = HearsNothingWhileOthersDo(Own, Newest);
  const std::string Others =
      Behind ? Say({", while other PCs heard texts until %1", ", w\303\244hrend andere PCs bis %1 Texte h\303\266rten"},
                   {WhenText(*Newest, Facts.Now)})
             : "";
  const std::optional<std::int64_t> At = LastTextAt(Own);
  // Hearing no text at all since listening began is a problem even if the other PCs heard nothing
  // either; Behind only changes the explanation and the advice. Others is empty or starts with a
  // comma, so it fits directly after the time.
  if (!At)
    return Report.Finding(Last,
                          Say({"none since echopoint started listening at %1%2: %3",
                               "keiner, seit echopoint um %1 zu horchen begann%2: %3"},
                              {WhenText(ListeningSince(Own), Facts.Now), Others, NotHeardAdvice(Behind)}),
                          true);
  // With Now at 10:02:25 and the last text at 10:02:13 this reads "at 10:02:13 (12 s ago) from"
  // and the sender's address. LastText is read unchecked, so LastTextAt must give a time only when
  // LastText is set.
  const std::string Text = Say({"at %1 (%2 ago) from %3", "um %1 (vor %2) von %3"},
                               {WhenText(*At, Facts.Now), DurationText(Facts.Now - *At),
                                AddressText(Own.Answer.LastText->From.Address)});
  // The age of the last text alone is no problem, since a quiet hall sends nothing; it becomes one
  // only when other PCs show that this one missed something.
  if (!Behind) return Report.Finding(Last, Text);
  Report.Finding(Last, Text + Others + ": " + NotHeardAdvice(true), true);
}

}  // namespace

// A given role wins over the installed programs, so a PC can be judged for a role that its folder
// does not show. Without either the result is none, and the report then gives information but does
// not call missing parts a problem.
std::optional<TRole> StatusRole(const TStatusFacts& Facts) {
  if (Facts.GivenRole) return Facts.GivenRole;
  return RoleOfInstalled(Facts.EchocasterInstalled.has_value(), Facts.EchopointInstalled.has_value());
}

// Runs the topics in a fixed order, which is the order of the lines in the report. An unknown role
// shows both sides with Needed false; a known one leaves out the mailslot, port and network
// findings of the side it does not use.
TStatusReport StatusReport(const TStatusFacts& Facts) {
  TReport Report;
  Head(Report, Facts);
  const std::optional<TRole> Role = StatusRole(Facts);
  // Both are false when the role is unknown, so "not needed" and "role unknown" differ only by the
  // separate test of Role below.
  const bool Caster = Role && NeedsEchocaster(*Role), Point = Role && NeedsEchopoint(*Role);
  // A program that the role does not need is still listed when it runs: on a PC that only follows,
  // a running echocaster appears, while a stopped one is not mentioned.
  if (!Role || Caster || !Facts.Echocasters.empty()) Program(Report, "echocaster", Facts.Echocasters, Caster);
  if (!Role || Point || !Facts.Echopoints.empty()) Program(Report, "echopoint", Facts.Echopoints, Point);
  if (!Role || Caster) RemoteSender(Report, Facts, Caster);
  if (!Role || Point) {
    Messages(Report, Facts, Point);
    Port(Report, Facts, Point);
    ListenSetting(Report, Facts);
    // Without a question put to echopoint there is nothing to judge, and the report leaves the
    // topic out instead of calling it unknown.
    if (Facts.Hearing.Asked) Hearing(Report, Facts);
    FirewallRule(Report, Facts, Point);
  }
  // Independent of the role, as echoprobe hall can be used on any PC.
  ProbeRule(Report, Facts);
  return Report.Done();
}
