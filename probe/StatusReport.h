#pragma once
// status's verdict: what it found on this PC, judged for the PC's role, as lines in the probe's
// language and an exit code. Only what the role needs can be a problem; a second copy of a
// program, and an echopoint that runs without holding the port, always are. With the role
// unknown nothing else is a problem.
#include <optional>
#include <string>
#include <vector>

#include "probe/FirewallRules.h"
#include "probe/HallReport.h"
#include "probe/PortHolder.h"
#include "probe/Role.h"

struct TFinding {
  TFound State = TFound::Unknown;
  std::string Error;  // why it is unknown
};

// What the running echopoint answered the hall's question (probe/HallReport.h), and what the other
// PCs' echopoints answered at the same time.
struct THearing {
  bool Asked = false;             // echopoint runs, so it was asked
  std::optional<THallPC> Answer;  // none: it did not answer
  std::vector<THallPC> Others;
};

struct TStatusFacts {
  std::int64_t Now = 0;  // local time (probe/LocalTime.h)
  std::string Folder;    // where echoprobe.exe lies
  std::string Version;   // echoprobe's
  // The programs' versions where they are installed beside echoprobe ("?" when unreadable).
  std::optional<std::string> EchocasterInstalled, EchopointInstalled;
  std::optional<TRole> GivenRole;                       // --role
  std::vector<unsigned long> Echocasters, Echopoints;   // the running copies' process ids
  TFinding RemoteSender;                                // the mailslot echocaster owns
  TFinding Messages;                                    // the mailslot Cantivo owns
  std::optional<std::vector<TPortHolder>> PortHolders;  // none: unknown, for PortError
  std::string PortError;
  TFirewallFinding FirewallRule;  // the inbound rule "echopoint"
  TFirewallFinding ProbeRule;     // the inbound rule "echoprobe", which lets hall hear the answers
  THearing Hearing;
  // The network the setup named for echopoint (/LISTEN=), as written; whether echopoint can read it.
  std::string ListenSetting;
  bool ListenSettingValid = true;
};

// The role the verdict is given for: --role, else the installed programs'; none when neither.
std::optional<TRole> StatusRole(const TStatusFacts& Facts);

struct TStatusReport {
  std::vector<std::string> Lines;
  int ExitCode;  // ExitOk, ExitProblem, or ExitError when something could not be told
};

TStatusReport StatusReport(const TStatusFacts& Facts);
