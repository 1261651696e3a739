#pragma once
// The exit codes scripts can test, the same for every command.
enum TExitCode : int {
  ExitOk = 0,        // the check passed
  ExitProblem = 1,   // the check found what keeps this PC from following
  ExitUsage = 2,     // wrong command line
  ExitError = 3,     // the check could not run: a system or socket error
  ExitPortHeld = 4,  // listen: another program holds the texts' UDP port
};
