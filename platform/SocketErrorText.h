#pragma once
// The description of a Winsock error number, as a sentence ending with a full stop.
#include <string>

// Our own short English description for the errors the programs can meet, the same on every
// Windows; the system's message text for other codes.
std::u16string SocketErrorText(int ErrorCode);
