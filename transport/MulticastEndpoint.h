#pragma once
// The fixed endpoint both sides use: the all-hosts group of the local link.
constexpr const char* CVGroup = "224.0.0.1";
constexpr unsigned short CVPort = 19151;
constexpr int CVTimeToLive = 1;  // datagrams never leave the local segment
