#pragma once
// Hands a received text to the main thread, which writes it into Cantivo's mailslot.
#include <string>

class TCVSyncClass {
public:
  explicit TCVSyncClass(std::u16string ALine) : FCmd(std::move(ALine)) {}

  // Returns once ALine has been written (or dropped, when shutdown has begun).
  static void Update(const std::u16string& ALine);

private:
  // Called on the main thread, the step runs at once.
  void Synchronize() { DoSynchronize(); }
  void DoSynchronize();

  std::u16string FCmd;
};
