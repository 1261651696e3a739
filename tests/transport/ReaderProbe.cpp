// Creates and destroys a reader on the short name given as argument: a debugger watches.
#include "transport/win/MailSlotReader.h"

#include "support/win/CodePage.h"

int wmain(int Argc, wchar_t** Argv) {
  if (Argc != 2) return 2;
  TMailSlotReader Reader(FromWide(Argv[1]), false);
  return 0;
}
