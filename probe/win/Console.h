#pragma once
// echoprobe's output. Text is UTF-8 with \n line ends; a console shows it as Unicode, a file
// or a pipe gets it as UTF-8 with \r\n line ends, written at once.
#include <string_view>

void PrintLine(std::string_view Line);
void PrintText(std::string_view Text);
void PrintErrorText(std::string_view Text);

// Asks for a key and waits for it: in a console for a key press, from a pipe or a file for
// one byte or its end.
void WaitForKey();

// Whether a key was pressed since the last call, without waiting: in a console a key press; from
// a pipe or a file, once a byte or its end has come.
bool KeyPressed();

// Clears a console and puts the cursor at its top; false (and nothing done) where the output is
// no console.
bool ClearConsole();
