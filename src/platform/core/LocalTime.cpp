// Local date and time: the device's clock through localtime_r, or an override that moves with the
// engine's unscaled clock. Calendar arithmetic is done on plain days so no time zone can shift it.
#include "platform/core/LocalTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace shackle {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (the usual era-based conversion).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = int(doy - (153 * mp + 2) / 5 + 1);
  month = int(mp < 10 ? mp + 3 : mp - 9);
  year = int(yoe + era * 400 + (month <= 2));
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Reads exactly `digits` decimal digits at text[pos].
bool ReadDigits(std::string_view text, size_t pos, size_t digits, int& out) {
  if (pos + digits > text.size()) return false;
  int value = 0;
  for (size_t i = pos; i < pos + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  out = value;
  return true;
}

}  // namespace

std::optional<LocalDateTime> ParseLocalDateTime(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS is 19 characters with its separators at fixed places.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  LocalDateTime v;
  if (!ReadDigits(text, 0, 4, v.year) || !ReadDigits(text, 5, 2, v.month) || !ReadDigits(text, 8, 2, v.day) ||
      !ReadDigits(text, 11, 2, v.hour) || !ReadDigits(text, 14, 2, v.minute) ||
      !ReadDigits(text, 17, 2, v.second))
    return std::nullopt;
  if (v.year < 1 || v.month < 1 || v.month > 12 || v.day < 1 || v.day > DaysInMonth(v.year, v.month) ||
      v.hour > 23 || v.minute > 59 || v.second > 59)
    return std::nullopt;
  return FromLocalSeconds(ToLocalSeconds(v));  // fills in the day of the week
}

std::string FormatLocalDateTime(const LocalDateTime& v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", v.year, v.month, v.day, v.hour, v.minute,
                v.second);
  return buffer;
}

int64_t ToLocalSeconds(const LocalDateTime& v) {
  return DaysFromCivil(v.year, v.month, v.day) * kSecondsPerDay + v.hour * 3600 + v.minute * 60 + v.second;
}

LocalDateTime FromLocalSeconds(int64_t seconds) {
  LocalDateTime v;
  int64_t days = FloorDiv(seconds, kSecondsPerDay);
  int64_t inDay = seconds - days * kSecondsPerDay;
  CivilFromDays(days, v.year, v.month, v.day);
  v.hour = int(inDay / 3600);
  v.minute = int(inDay / 60 % 60);
  v.second = int(inDay % 60);
  // 1970-01-01 was a Thursday.
  v.dayOfWeek = int(((days % 7) + 7 + 4) % 7);
  return v;
}

int64_t LocalTime::NowSeconds() const {
  if (overridden_) {
    // Whole seconds passed; the small margin keeps 60 frames of 1/60 s from reading 0.999... s.
    double passed = engine_.Time().unscaledTime - overrideAt_;
    return overrideSeconds_ + int64_t(std::floor(passed + 1e-6));
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  LocalDateTime v;
  v.year = local.tm_year + 1900;
  v.month = local.tm_mon + 1;
  v.day = local.tm_mday;
  v.hour = local.tm_hour;
  v.minute = local.tm_min;
  // A leap second reads as the last ordinary second of its minute.
  v.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  return ToLocalSeconds(v);
}

LocalDateTime LocalTime::Now() const { return FromLocalSeconds(NowSeconds()); }

bool LocalTime::Override(std::string_view text) {
  std::optional<LocalDateTime> parsed = ParseLocalDateTime(text);
  if (!parsed) return false;
  overridden_ = true;
  overrideSeconds_ = ToLocalSeconds(*parsed);
  overrideAt_ = engine_.Time().unscaledTime;
  return true;
}

}  // namespace shackle
