#include "probe/CommandLine.h"

namespace {

constexpr const char* Overview =
    "echoprobe: shows why a PC does not follow.\n"
    "\n"
    "  echoprobe adapters          the adapters as echopoint sees them, and the one it binds\n"
    "  echoprobe listen [SECONDS]  every datagram that reaches this PC, with echopoint's verdict\n"
    "  echoprobe send [TEXT]       sends one test datagram, as echocaster does\n"
    "  echoprobe status            the programs, their mailslots and who holds UDP port 19151\n"
    "\n"
    "echoprobe COMMAND --help tells more. No administrator rights are needed.\n"
    "Exit codes: 0 fine, 1 a problem found, 2 wrong command line, 3 error,\n"
    "4 another program holds UDP port 19151 (listen).\n";

constexpr const char* Adapters =
    "echoprobe adapters\n"
    "\n"
    "Lists every network adapter in the order echopoint sees them, with its type, state and\n"
    "addresses, and says which address echopoint binds (UDP port 19151, joined to 224.0.0.1)\n"
    "and why it passes over the others. echopoint takes the first IPv4 address of an adapter\n"
    "that is up; a PC whose first such adapter is a virtual one hears nothing from the sender.\n"
    "\n"
    "Exit codes: 0 echopoint has an address to bind, 1 it has none and binds to any address,\n"
    "3 error.\n";

constexpr const char* Listen =
    "echoprobe listen [SECONDS]\n"
    "\n"
    "Joins 224.0.0.1 on every adapter that is up with an IPv4 address and listens on UDP port\n"
    "19151 for SECONDS (default 30; Ctrl+C ends it early). One line per datagram: time,\n"
    "adapter, source address and port, TTL, size, and the verdict of echopoint's check\n"
    "(delivered, or why it is dropped), with the start of the text. A summary per source ends it.\n"
    "\n"
    "echoprobe never takes the port from a running echopoint. Where the system does not let it\n"
    "listen beside echopoint, it says so: end echopoint (tray icon: Beenden / Exit), listen, then\n"
    "start echopoint again. An echopoint started while echoprobe listens may fail to bind.\n"
    "\n"
    "Exit codes: 0 datagrams that echopoint delivers arrived on its adapter, 1 none did,\n"
    "2 wrong command line, 3 error, 4 another program holds the port.\n";

constexpr const char* Send =
    "echoprobe send [TEXT]\n"
    "\n"
    "Sends TEXT, or a harmless test text, as one datagram to 224.0.0.1, UDP port 19151, with\n"
    "TTL 1, exactly as echocaster sends what Cantivo writes. echopoint on the other PCs writes\n"
    "the text into their Cantivo's mailslot: check there (echoprobe listen, or Cantivo).\n"
    "\n"
    "Exit codes: 0 sent, 3 error.\n";

constexpr const char* Status =
    "echoprobe status\n"
    "\n"
    "Says whether echocaster and echopoint run on this PC, whether their mailslots exist\n"
    "(Cantivo\\RemoteSender, owned by echocaster; Cantivo\\Messages, owned by Cantivo) and\n"
    "which program holds UDP port 19151. Nothing is written into the mailslots.\n"
    "\n"
    "Exit codes: 0 done, 3 error.\n";

}  // namespace

std::string HelpText(TCommand Command) {
  switch (Command) {
    case TCommand::Overview:
      return Overview;
    case TCommand::Adapters:
      return Adapters;
    case TCommand::Listen:
      return Listen;
    case TCommand::Send:
      return Send;
    case TCommand::Status:
      return Status;
  }
  return Overview;
}
