#pragma once
// Starts a program for the user at the desktop. An installer runs elevated, and a program it
// starts directly would run elevated too (its mailslot then closed to the user's own programs):
// the desktop shell starts it instead, with the shell's own rights. Where no shell runs (an
// installer run by a deployment tool in a session without a desktop), it starts the program
// directly. Raises EOSError when the program cannot be started.
#include <string>

void StartAsUser(const std::wstring& Path);
