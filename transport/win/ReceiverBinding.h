#pragma once
// The one address the receiver binds to: the first IPv4 address of the local address list.
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/LocalAddresses.h"

// Its index in List; none when List has no IPv4 address (the receiver then binds to any address).
std::optional<std::size_t> ReceiverBinding(const std::vector<TLocalAddress>& List);
