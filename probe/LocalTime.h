#pragma once
// Local times as echoprobe shows and keeps them: milliseconds since 1970-01-01 00:00 of the
// PC's own clock in its time zone (not UTC), so that the times of day read as the wall clock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TCivilTime {
  int Year, Month, Day, Hour, Minute, Second, Millisecond;
};

std::int64_t LocalMs(const TCivilTime& Time);
TCivilTime CivilTime(std::int64_t LocalMs);

// "2026-12-17 10:02:13".
std::string DateTimeText(std::int64_t LocalMs);
// Exactly the form of DateTimeText; none for anything else.
std::optional<std::int64_t> ParseDateTime(std::string_view Text);

// "10:02:13" when Time is on the day of Now, else "2026-12-16 10:02:13".
std::string WhenText(std::int64_t Time, std::int64_t Now);
// How long Milliseconds are, in the probe's language: "12 s", "5 min", "3 h", "2 days".
std::string DurationText(std::int64_t Milliseconds);
