#pragma once
// The PC's wall clock as echoprobe's reports count it (probe/LocalTime.h).
#include <cstdint>

std::int64_t LocalNow();
