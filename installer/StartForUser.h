#pragma once
// Starts a program of the setup for the user at the desktop, with that user's rights in that
// user's session, or not at all; never with the rights of the setup that asks for it:
//   the setup runs as SYSTEM (a deployment tool)  -> as the user logged on at the console, with
//                                                    that user's token, in that session;
//                                                    nobody at the console -> not started
//   the desktop's shell is within reach           -> through the shell, with the shell's rights
//   no shell, and the setup's token is a plain    -> with that token: the user's own rights
//   user's (not elevated)
//   no shell, and the setup runs elevated         -> not started
// A program not started starts at the next logon (the setup's Run entry). The system is reached
// through TStartCalls only, so that a test can play each case; Windows' own is TSystemStartCalls.
// Raises Exception (EOSError for a failed system call) when a way was open but the program could
// not be started that way. On the caller's thread.
#include <string>

enum class TStartWay { ThroughShell, AsConsoleUser, AsItself, NotStarted };

class TStartCalls {
public:
  virtual ~TStartCalls() = default;
  virtual bool RunsAsSystem() = 0;
  virtual bool Elevated() = 0;
  // False when no shell is within reach.
  virtual bool StartThroughShell(const std::wstring& Path) = 0;
  // False when nobody is logged on at the console.
  virtual bool StartAsConsoleUser(const std::wstring& Path) = 0;
  virtual void StartAsItself(const std::wstring& Path) = 0;
};

TStartWay StartForUser(const std::wstring& Path, TStartCalls& Calls);

class TSystemStartCalls : public TStartCalls {
public:
  std::string ShellMissing;  // why the last StartThroughShell found no shell

  bool RunsAsSystem() override;
  bool Elevated() override;
  bool StartThroughShell(const std::wstring& Path) override;
  bool StartAsConsoleUser(const std::wstring& Path) override;
  void StartAsItself(const std::wstring& Path) override;
};

// The folder of a program's path: its working folder when started.
std::wstring FolderOf(const std::wstring& Path);
