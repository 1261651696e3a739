#pragma once
// The description of a Winsock error number, as a sentence ending with a full stop.
#include <string>

// The system's message text; where the system has none (Wine lacks most of them), the
// usual short description of the error.
std::u16string SocketErrorText(int ErrorCode);
