#pragma once
#include <cstdint>
#include <vector>

using TBytes = std::vector<std::uint8_t>;
