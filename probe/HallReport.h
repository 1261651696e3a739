#pragma once
// hall's verdict on what the echopoints of the hall answered: one row per PC, known by its
// computer name, with where it listens, its last text, its counts and whether Cantivo listens
// there; the PCs that answered before (probe/HallMemory.h) and not now; the PCs the texts come
// from; each problem a line that says what to do, in plain words in the probe's language.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "probe/HallMemory.h"
#include "transport/HallAnswer.h"

// One answer as echoprobe received it.
struct THallPC {
  std::string Address;      // where it answered from
  std::int64_t ReceivedAt;  // local time (probe/LocalTime.h)
  THallAnswer Answer;
};

// A PC whose texts this PC heard itself while it waited for answers.
struct THeardSender {
  std::string Address;
  std::int64_t LastAt;
};

struct THallFacts {
  std::int64_t Now = 0;
  std::vector<std::string> AskedOn;  // the adapters asked on, such as "eth0 (198.18.0.1)"
  std::vector<std::string> OwnAddresses;
  std::vector<THallPC> Answers;
  // None: this PC could not listen for texts itself (echopoint holds the port here).
  std::optional<std::vector<THeardSender>> Heard;
  std::vector<TRememberedPC> Remembered;
};

struct THallReport {
  std::vector<std::string> Lines;
  int ExitCode;                           // ExitOk when every PC answered and none has a problem, else ExitProblem
  std::vector<TRememberedPC> Remembered;  // with every PC that answered now
};

THallReport HallReport(const THallFacts& Facts);

// The newest text any PC heard, in local time: from the answers and what this PC heard itself.
std::optional<std::int64_t> NewestText(const std::vector<THallPC>& Answers, const std::vector<THeardSender>& Heard);

// Whether a listening PC has heard nothing while others heard texts: it listened when the newest
// text went out, and its own last text is older by more than a few seconds, or there is none.
bool HearsNothingWhileOthersDo(const THallPC& PC, std::optional<std::int64_t> Newest);

// When the PC's echopoint started listening, and its last text, in local time.
std::int64_t ListeningSince(const THallPC& PC);
std::optional<std::int64_t> LastTextAt(const THallPC& PC);
