/*
 * Compares program names and words a port's holder for display. Lower folds only A to Z, so other
 * letters, such as umlauts, must match exactly.
 */
#include "probe/PortHolder.h"

#include "probe/Language.h"
#include "support/Utf8.h"

namespace {

std::u16string Lower(std::u16string Text) {
  for (char16_t& C : Text)
    if (C >= u'A' && C <= u'Z') C = static_cast<char16_t>(C - u'A' + u'a');
  return Text;
}

}  // namespace

bool IsProgram(const TProcess& Process, const std::u16string& Name) { return Lower(Process.Name) == Lower(Name); }

std::string HolderText(const TPortHolder& Holder) {
  // An empty name still gives a readable line, told apart by its pid.
  const std::string Name =
      Holder.Process.Name.empty() ? Say({"a program", "ein Programm"}) : Utf8Encode(Holder.Process.Name);
  return Say({"%1 (pid %2) on %3", "%1 (PID %2) auf %3"}, {Name, std::to_string(Holder.Process.Pid), Holder.Address});
}
