#include "probe/Commands.h"

#include <algorithm>

#include "probe/Role.h"
#include "transport/MulticastEndpoint.h"

namespace {

constexpr TText OverviewHead = {
    "echoprobe: shows why a PC does not follow.\n",
    "echoprobe: zeigt, warum ein PC nicht folgt.\n",
};

constexpr TText OverviewTail = {
    "echoprobe COMMAND --help tells more; --pause after a command waits for a key at the end;\n"
    "echoprobe --version shows the version. No administrator rights are needed.\n"
    "Exit codes: 0 fine, 1 a problem found, 2 wrong command line, 3 error,\n"
    "4 another program holds UDP port %1 (listen).\n",
    "echoprobe BEFEHL --help sagt mehr; --pause nach einem Befehl wartet am Ende auf eine Taste;\n"
    "echoprobe --version zeigt die Version. Administratorrechte sind nicht n\303\266tig.\n"
    "Exit-Codes: 0 alles gut, 1 ein Problem gefunden, 2 falsche Befehlszeile, 3 Fehler,\n"
    "4 ein anderes Programm h\303\244lt UDP-Port %1 (listen).\n",
};

constexpr TCommandRow Rows[] = {
    {"adapters",
     {"", ""},
     {"the adapters as echopoint sees them, and the one it binds",
      "die Adapter, wie echopoint sie sieht, und der, an den es sich bindet"},
     {
         "echoprobe adapters\n"
         "\n"
         "Lists every network adapter in the order echopoint sees them, with its type, state and\n"
         "addresses, and says which address echopoint binds (UDP port %1, joined to %2)\n"
         "and why it passes over the others. echopoint takes the first IPv4 address on the network\n"
         "the setup named (/LISTEN=), else the first of a hardware adapter, else the first at all.\n"
         "\n"
         "Exit codes: 0 echopoint has an address to bind, 1 it has none and binds to any address,\n"
         "3 error.\n",
         "echoprobe adapters\n"
         "\n"
         "Listet jeden Netzwerkadapter in der Reihenfolge, in der echopoint sie sieht, mit Typ, Zustand\n"
         "und Adressen, und sagt, an welche Adresse sich echopoint bindet (UDP-Port %1, Gruppe\n"
         "%2) und warum es die anderen \303\274bergeht. echopoint nimmt die erste IPv4-Adresse im Netz,\n"
         "das das Setup nennt (/LISTEN=), sonst die erste eines Hardware-Adapters, sonst die erste\n"
         "\303\274berhaupt.\n"
         "\n"
         "Exit-Codes: 0 echopoint hat eine Adresse, 1 es hat keine und bindet sich an jede Adresse,\n"
         "3 Fehler.\n",
     },
     ParseNoArguments,
     RunAdapters},
    {"hall",
     {"[--watch]", "[--watch]"},
     {"which PCs of the hall follow, and why one does not", "welche PCs im Saal folgen, und warum einer nicht"},
     {
         "echoprobe hall [--watch]\n"
         "\n"
         "Asks every echopoint on the networks of this PC's adapters (to %2, UDP port %1,\n"
         "as the texts travel, TTL 1) how it fares, waits two seconds and prints one row per PC that\n"
         "answered: computer name and address, echopoint's version, where it listens and since when,\n"
         "its last text (when, from which PC), the texts delivered and dropped, and whether Cantivo\n"
         "listens there. A PC that answered before but not now is listed as not answering. Each\n"
         "problem is a line that says what to do. Then the PCs the texts come from, also as this PC\n"
         "hears them meanwhile where echopoint does not hold the port here.\n"
         "\n"
         "The PCs that answered are kept, by computer name, in %LOCALAPPDATA%\\echocaster\\hall.txt;\n"
         "delete it to forget them. --watch asks again every two seconds until a key is pressed.\n"
         "echopoint answers askers of its own subnets only, and Windows Firewall must let echoprobe\n"
         "hear the answers (the setup adds the rule \"echoprobe\").\n"
         "\n"
         "Exit codes: 0 every PC answered and none has a problem, 1 otherwise, 2 wrong command line,\n"
         "3 error.\n",
         "echoprobe hall [--watch]\n"
         "\n"
         "Fragt jedes echopoint in den Netzen der Adapter dieses PCs (an %2, UDP-Port %1,\n"
         "wie die Texte reisen, TTL 1), wie es ihm geht, wartet zwei Sekunden und zeigt eine Zeile je\n"
         "PC, der geantwortet hat: Computername und Adresse, echopoints Version, wo es horcht und seit\n"
         "wann, seinen letzten Text (wann, von welchem PC), die zugestellten und verworfenen Texte und\n"
         "ob Cantivo dort wartet. Ein PC, der fr\303\274her geantwortet hat, jetzt aber nicht, steht als\n"
         "\"antwortet nicht\" da. Jedes Problem ist eine Zeile, die sagt, was zu tun ist. Dann die PCs,\n"
         "von denen die Texte kommen, auch wie dieser PC sie derweil h\303\266rt, wo echopoint hier den\n"
         "Port nicht h\303\244lt.\n"
         "\n"
         "Die PCs, die geantwortet haben, stehen nach Computernamen in\n"
         "%LOCALAPPDATA%\\echocaster\\hall.txt; die Datei l\303\266schen, um sie zu vergessen. --watch\n"
         "fragt alle zwei Sekunden neu, bis eine Taste gedr\303\274ckt wird. echopoint antwortet nur\n"
         "Fragenden aus seinen eigenen Subnetzen, und die Windows-Firewall muss echoprobe die Antworten\n"
         "h\303\266ren lassen (das Setup legt die Regel \"echoprobe\" an).\n"
         "\n"
         "Exit-Codes: 0 jeder PC hat geantwortet und keiner hat ein Problem, 1 sonst, 2 falsche\n"
         "Befehlszeile, 3 Fehler.\n",
     },
     ParseHall,
     RunHall},
    {"listen",
     {"[SECONDS]", "[SEKUNDEN]"},
     {"every datagram that reaches this PC, with echopoint's verdict",
      "jedes Datagramm, das diesen PC erreicht, mit echopoints Urteil"},
     {
         "echoprobe listen [SECONDS]\n"
         "\n"
         "Joins %2 on every adapter that is up with an IPv4 address and listens on UDP port\n"
         "%1 for SECONDS (default 30; Ctrl+C ends it early). One line per datagram: time,\n"
         "adapter, source address and port (\"this PC\" marks its own), TTL, size, and what echopoint\n"
         "does with it: delivered, dropped and why, or not heard by echopoint where it arrived on\n"
         "another adapter than echopoint's. A summary per source ends it.\n"
         "\n"
         "echoprobe never takes the port from a running echopoint. Where the system does not let it\n"
         "listen beside echopoint, it says so: end echopoint (tray icon: Beenden / Exit), listen, then\n"
         "start echopoint again. An echopoint started while echoprobe listens may fail to bind.\n"
         "\n"
         "Exit codes: 0 datagrams that echopoint delivers arrived on its adapter, 1 none did,\n"
         "2 wrong command line, 3 error, 4 another program holds the port.\n",
         "echoprobe listen [SEKUNDEN]\n"
         "\n"
         "Tritt der Gruppe %2 auf jedem aktiven Adapter mit IPv4-Adresse bei und horcht\n"
         "SEKUNDEN lang auf UDP-Port %1 (ohne Angabe 30; Strg+C beendet es fr\303\274her). Eine Zeile je\n"
         "Datagramm: Zeit, Adapter, Absenderadresse und -port (\"dieser PC\" kennzeichnet die eigene),\n"
         "TTL, Gr\303\266\303\237e und was echopoint damit tut: zugestellt, verworfen und warum, oder von echopoint\n"
         "nicht geh\303\266rt, wo es auf einem anderen Adapter als dem von echopoint ankam. Zum Schluss eine\n"
         "Zusammenfassung je Absender.\n"
         "\n"
         "echoprobe nimmt einem laufenden echopoint nie den Port. Wo das System es nicht neben echopoint\n"
         "horchen l\303\244sst, sagt es das: echopoint beenden (Tray-Symbol: Beenden), horchen, dann echopoint\n"
         "wieder starten. Ein echopoint, das startet, w\303\244hrend echoprobe horcht, kann sich wom\303\266glich\n"
         "nicht binden.\n"
         "\n"
         "Exit-Codes: 0 Datagramme, die echopoint zustellt, kamen auf seinem Adapter an, 1 keine,\n"
         "2 falsche Befehlszeile, 3 Fehler, 4 ein anderes Programm h\303\244lt den Port.\n",
     },
     ParseListen,
     RunListen},
    {"log",
     {"[LINES]", "[ZEILEN]"},
     {"what echopoint and echocaster noted here, with times",
      "was echopoint und echocaster hier notierten, mit Zeiten"},
     {
         "echoprobe log [LINES]\n"
         "\n"
         "Shows the last LINES lines (default 40) of what echopoint and echocaster noted for this\n"
         "user, each with its time: where echopoint listened and when it moved, failures, the ends of\n"
         "sessions. The programs keep them in %LOCALAPPDATA%\\echocaster\\echopoint.log and\n"
         "echocaster.log, each with its older half (*.1.log), at most 512 KB a program.\n"
         "\n"
         "Exit codes: 0 shown, 1 nothing noted yet, 2 wrong command line, 3 error.\n",
         "echoprobe log [ZEILEN]\n"
         "\n"
         "Zeigt die letzten ZEILEN Zeilen (ohne Angabe 40) dessen, was echopoint und echocaster f\303\274r\n"
         "diesen Benutzer notierten, jede mit ihrer Zeit: wo echopoint horchte und wann es wechselte,\n"
         "Fehlschl\303\244ge, Sitzungsenden. Die Programme f\303\274hren sie in\n"
         "%LOCALAPPDATA%\\echocaster\\echopoint.log und echocaster.log, jede mit ihrer \303\244lteren\n"
         "H\303\244lfte (*.1.log), h\303\266chstens 512 KB je Programm.\n"
         "\n"
         "Exit-Codes: 0 gezeigt, 1 noch nichts notiert, 2 falsche Befehlszeile, 3 Fehler.\n",
     },
     ParseLog,
     RunLog},
    {"send",
     {"[TEXT]", "[TEXT]"},
     {"sends one test datagram, as echocaster does", "sendet ein Testdatagramm, wie echocaster es tut"},
     {
         "echoprobe send [TEXT]\n"
         "\n"
         "Sends TEXT, or a harmless test text, as one datagram to %2, UDP port %1, with\n"
         "TTL 1, exactly as echocaster sends what Cantivo writes. echopoint on the other PCs writes\n"
         "the text into their Cantivo's mailslot: check there (echoprobe listen, or Cantivo).\n"
         "\n"
         "Exit codes: 0 sent, 3 error.\n",
         "echoprobe send [TEXT]\n"
         "\n"
         "Sendet TEXT oder einen harmlosen Testtext als ein Datagramm an %2, UDP-Port %1,\n"
         "mit TTL 1, genau so, wie echocaster sendet, was Cantivo schreibt. echopoint auf den anderen\n"
         "PCs schreibt den Text in den Mailslot ihres Cantivo: dort nachsehen (echoprobe listen oder\n"
         "Cantivo).\n"
         "\n"
         "Exit-Codes: 0 gesendet, 3 Fehler.\n",
     },
     ParseSend,
     RunSend},
    {"status",
     {"[--role ROLE]", "[--role ROLLE]"},
     {"whether this PC can play its role: programs, mailslots, port, firewall",
      "ob dieser PC seine Rolle spielen kann: Programme, Mailslots, Port, Firewall"},
     {
         "echoprobe status [--role operates|follows|both]\n"
         "\n"
         "Checks whether this PC can play its role, and says what keeps it from doing so. The role\n"
         "comes from the programs installed beside echoprobe.exe (echocaster.exe: Cantivo is operated\n"
         "here; echopoint.exe: this PC follows; or both), or from --role. Checked for echocaster: it\n"
         "runs once and owns the mailslot Cantivo\\RemoteSender. For echopoint: it runs once and holds\n"
         "UDP port %1, the mailslot Cantivo\\Messages exists (Cantivo listens), and Windows\n"
         "Firewall has the rule \"echopoint\" that the setup adds. A running echopoint is asked (as\n"
         "echoprobe hall asks) where it listens and when its last text came, and the other PCs'\n"
         "echopoints whether they hear texts: a PC that has heard nothing, or nothing for longer than\n"
         "the others, has a problem, and the report says what to try next. Nothing is written into\n"
         "a mailslot.\n"
         "\n"
         "Exit codes: 0 no problem found, 1 a problem found, 2 wrong command line, 3 a check could\n"
         "not run.\n",
         "echoprobe status [--role operates|follows|both]\n"
         "\n"
         "Pr\303\274ft, ob dieser PC seine Rolle spielen kann, und sagt, was ihn daran hindert. Die Rolle\n"
         "ergibt sich aus den Programmen neben echoprobe.exe (echocaster.exe: hier wird Cantivo\n"
         "bedient; echopoint.exe: dieser PC folgt; oder beide) oder aus --role. Gepr\303\274ft wird f\303\274r\n"
         "echocaster: es l\303\244uft einmal und besitzt den Mailslot Cantivo\\RemoteSender. F\303\274r echopoint:\n"
         "es l\303\244uft einmal und h\303\244lt UDP-Port %1, der Mailslot Cantivo\\Messages besteht (Cantivo\n"
         "h\303\266rt zu), und die Windows-Firewall hat die Regel \"echopoint\", die das Setup anlegt. Ein\n"
         "laufendes echopoint wird gefragt (wie echoprobe hall fragt), wo es horcht und wann sein letzter\n"
         "Text kam, und die echopoints der anderen PCs, ob sie Texte h\303\266ren: ein PC, der nichts\n"
         "geh\303\266rt hat, oder l\303\244nger nichts als die anderen, hat ein Problem, und der Bericht sagt,\n"
         "was als N\303\244chstes zu versuchen ist. In die Mailslots wird nichts geschrieben.\n"
         "\n"
         "Exit-Codes: 0 kein Problem gefunden, 1 ein Problem gefunden, 2 falsche Befehlszeile,\n"
         "3 eine Pr\303\274fung konnte nicht laufen.\n",
     },
     ParseStatus,
     RunStatus},
};

// The help in the probe's language, with the port for %1 and the group for %2.
std::string SayHelp(const TText& Text) { return Say(Text, {std::to_string(CVPort), CVGroup}); }

std::string Padded(std::string Text, std::size_t Width) {
  if (Text.size() < Width) Text.resize(Width, ' ');
  return Text;
}

std::string Overview() {
  std::vector<std::string> Usages;
  std::size_t Width = 0;
  for (const TCommandRow& Row : CommandTable()) {
    const std::string Usage = Say(Row.Usage);
    Usages.push_back("  echoprobe " + std::string(Row.Name) + (Usage.empty() ? "" : " " + Usage));
    Width = std::max(Width, Usages.back().size());
  }
  std::string Text = Say(OverviewHead) + "\n";
  for (std::size_t I = 0; I < Usages.size(); ++I)
    Text += Padded(Usages[I], Width + 2) + Say(CommandTable()[I].Summary) + "\n";
  return Text + "\n" + SayHelp(OverviewTail);
}

}  // namespace

std::span<const TCommandRow> CommandTable() { return Rows; }

const TCommandRow* CommandNamed(std::string_view Name) {
  const std::string Lower = Lowered(Name);
  for (const TCommandRow& Row : Rows)
    if (Row.Name == Lower) return &Row;
  return nullptr;
}

std::string HelpText(const TCommandRow* Command) { return Command ? SayHelp(Command->Help) : Overview(); }
