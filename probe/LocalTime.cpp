/*
 * Converts between calendar fields and a single count of local milliseconds, and writes and reads
 * such times as text. Both directions go through a day number, with the time of day as the rest,
 * and round down so that times before 1970 work too. ParseDateTime leans on the round trip through
 * LocalMs and CivilTime to reject impossible dates.
 */
#include "probe/LocalTime.h"

#include <cstdio>

#include "probe/Language.h"

namespace {

constexpr std::int64_t MsPerDay = 86'400'000;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
std::int64_t DaysFromCivil(std::int64_t Year, int Month, int Day) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day comes last, where it shifts no other month.
  Year -= Month <= 2;
  const std::int64_t Era = (Year >= 0 ? Year : Year - 399) / 400;
  const std::int64_t YearOfEra = Year - Era * 400;
  const std::int64_t DayOfYear = (153 * (Month + (Month > 2 ? -3 : 9)) + 2) / 5 + Day - 1;
  const std::int64_t DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
  // 400 years have 146097 days, and 1970-01-01 is day 719468 counted from 0000-03-01, so that date
  // gives 0.
  return Era * 146097 + DayOfEra - 719468;
}

void CivilFromDays(std::int64_t Days, int& Year, int& Month, int& Day) {
  Days += 719468;
  const std::int64_t Era = (Days >= 0 ? Days : Days - 146096) / 146097;
  const std::int64_t DayOfEra = Days - Era * 146097;
  // Takes out the leap days before dividing by 365; otherwise the last days of an era would count
  // as a further year.
  const std::int64_t YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  const std::int64_t DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  const std::int64_t MonthIndex = (5 * DayOfYear + 2) / 153;
  Day = static_cast<int>(DayOfYear - (153 * MonthIndex + 2) / 5 + 1);
  Month = static_cast<int>(MonthIndex < 10 ? MonthIndex + 3 : MonthIndex - 9);
  Year = static_cast<int>(YearOfEra + Era * 400 + (Month <= 2));
}

// C++ division rounds toward zero, but -1 ms must fall on day -1, not on day 0. Divisor must be
// positive.
std::int64_t FloorDiv(std::int64_t Value, std::int64_t Divisor) {
  return Value / Divisor - (Value % Divisor < 0 ? 1 : 0);
}

std::string ClockText(const TCivilTime& Time) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "%02d:%02d:%02d", Time.Hour, Time.Minute, Time.Second);
  return Text;
}

}  // namespace

std::int64_t LocalMs(const TCivilTime& Time) {
  return DaysFromCivil(Time.Year, Time.Month, Time.Day) * MsPerDay +
         ((Time.Hour * 60 + Time.Minute) * 60 + Time.Second) * std::int64_t{1000} + Time.Millisecond;
}

TCivilTime CivilTime(std::int64_t Ms) {
  TCivilTime Time = {};
  const std::int64_t Days = FloorDiv(Ms, MsPerDay);
  CivilFromDays(Days, Time.Year, Time.Month, Time.Day);
  std::int64_t Rest = Ms - Days * MsPerDay;
  Time.Millisecond = static_cast<int>(Rest % 1000);
  Rest /= 1000;
  Time.Second = static_cast<int>(Rest % 60);
  Time.Minute = static_cast<int>(Rest / 60 % 60);
  Time.Hour = static_cast<int>(Rest / 3600);
  return Time;
}

std::string DateTimeText(std::int64_t Ms) {
  const TCivilTime Time = CivilTime(Ms);
  char Text[16];
  std::snprintf(Text, sizeof Text, "%04d-%02d-%02d ", Time.Year, Time.Month, Time.Day);
  return Text + ClockText(Time);
}

std::optional<std::int64_t> ParseDateTime(std::string_view Text) {
  static constexpr std::string_view Form = "dddd-dd-dd dd:dd:dd";
  if (Text.size() != Form.size()) return std::nullopt;
  for (std::size_t I = 0; I < Form.size(); ++I)
    if (Form[I] == 'd' ? Text[I] < '0' || Text[I] > '9' : Text[I] != Form[I]) return std::nullopt;
  const auto Number = [&](std::size_t From, std::size_t Size) {
    int Value = 0;
    for (std::size_t I = From; I < From + Size; ++I) Value = Value * 10 + (Text[I] - '0');
    return Value;
  };
  const TCivilTime Time = {Number(0, 4), Number(5, 2), Number(8, 2), Number(11, 2), Number(14, 2), Number(17, 2), 0};
  if (Time.Month < 1 || Time.Month > 12 || Time.Day < 1 || Time.Hour > 23 || Time.Minute > 59 || Time.Second > 59)
    return std::nullopt;
  const std::int64_t Ms = LocalMs(Time);
  // LocalMs carries surplus days into the next month: 02-30 comes back as 03-02, and 2 is not 30.
  if (CivilTime(Ms).Day != Time.Day) return std::nullopt;  // such as 2026-02-30
  return Ms;
}

std::string WhenText(std::int64_t Time, std::int64_t Now) {
  // Compares calendar days, not elapsed time: at 00:01, a time two minutes earlier is shown with
  // its date.
  if (FloorDiv(Time, MsPerDay) == FloorDiv(Now, MsPerDay)) return ClockText(CivilTime(Time));
  return DateTimeText(Time);
}

// Each larger unit starts at two, so no singular is needed, and fractions are cut: 119 s stays
// "119 s", 120 s gives "2 min". Negative durations count as 0.
std::string DurationText(std::int64_t Milliseconds) {
  const std::int64_t Seconds = Milliseconds < 0 ? 0 : Milliseconds / 1000;
  if (Seconds < 120) return Say({"%1 s", "%1 s"}, {std::to_string(Seconds)});
  if (Seconds < 120 * 60) return Say({"%1 min", "%1 min"}, {std::to_string(Seconds / 60)});
  if (Seconds < 48 * 3600) return Say({"%1 h", "%1 h"}, {std::to_string(Seconds / 3600)});
  return Say({"%1 days", "%1 Tage"}, {std::to_string(Seconds / 86400)});
}
