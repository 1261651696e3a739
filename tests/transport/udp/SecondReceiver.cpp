// Activates a receiver while another process holds the port; writes the outcome to argv[1].
#include <fstream>

#include "support/Exception.h"
#include "support/Utf8.h"
#include "transport/win/CVUDPReceiver.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ofstream Out(argv[1], std::ios::binary | std::ios::trunc);
  TCVUDPReceiver Receiver;
  try {
    Receiver.SetActive(true);
    Out << "activated";
  } catch (const Exception& E) {
    Out << Utf8Encode(E.Message());
  }
  return 0;
}
