#pragma once
// An object's published properties saved to and loaded from a file. Saving writes a temporary
// file beside the target (the target's name with the extension ".$$$") and then lets it take
// the target's place, so the target is never replaced by an incomplete file.
#include <string>

#include "sender/persistence/Persistent.h"

// Returns true when the file held the binary form. A syntax error of the text form is raised
// again with CR LF and the file's name (without its folder) added to its message; every other
// error passes unchanged. Text is decoded in the machine's ANSI code page unless it is UTF-8.
bool LoadObjectFromFile(TPersistent& Instance, const std::u16string& FileName);

// The temporary file that a save of FileName writes.
std::u16string SaveTemporaryFileName(const std::u16string& FileName);

// The temporary file is flushed to the disk before it replaces the target. Errors creating,
// writing or flushing it pass to the caller, and the target keeps its content; a temporary file
// that was created but not written whole is deleted. Returns whether the replacement succeeded;
// when it did not, the thread's last error says why, and the whole temporary file stays.
bool SaveObjectToFile(const TPersistent& Instance, const std::u16string& FileName, bool AsText);
