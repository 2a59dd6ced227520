// The device's local date and time, as everything in the game that reads the calendar or the clock of
// day sees it (daily rewards, the day-change clock, analytics session times). A headless run can set it
// with Override, after which it advances with the engine's unscaled time, so the same run reads the
// same dates every time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Engine.h"

namespace shackle {

struct LocalDateTime {
  int year = 1970;
  int month = 1;      // 1..12
  int day = 1;        // 1..31
  int hour = 0;       // 0..23
  int minute = 0;     // 0..59
  int second = 0;     // 0..59
  int dayOfWeek = 4;  // 0 Sunday .. 6 Saturday
  bool operator==(const LocalDateTime&) const = default;
};

// Reads "YYYY-MM-DDTHH:MM:SS" exactly (four-digit year 0001..9999, a real calendar day, 24-hour clock);
// nullopt for anything else. The day of the week is filled in.
std::optional<LocalDateTime> ParseLocalDateTime(std::string_view text);
// The same form back: "2024-02-29T23:59:58".
std::string FormatLocalDateTime(const LocalDateTime& value);

// Seconds from 1970-01-01T00:00:00 on the same wall clock, ignoring zones (so day differences are
// plain divisions); and back.
int64_t ToLocalSeconds(const LocalDateTime& value);
LocalDateTime FromLocalSeconds(int64_t seconds);

class LocalTime : public EngineService {
 public:
  explicit LocalTime(Engine& engine) : engine_(engine) {}

  // The local date and time now: the device's clock, or the override moved on by the unscaled game
  // time passed since it was set.
  LocalDateTime Now() const;
  // Now() as seconds on the local wall clock (see ToLocalSeconds).
  int64_t NowSeconds() const;

  // From this moment on the local time reads `text` ("YYYY-MM-DDTHH:MM:SS") and advances with unscaled
  // game time. A malformed text is refused (false) and changes nothing.
  bool Override(std::string_view text);
  // Back to the device's clock.
  void ClearOverride() { overridden_ = false; }
  bool IsOverridden() const { return overridden_; }

 private:
  Engine& engine_;
  bool overridden_ = false;
  int64_t overrideSeconds_ = 0;  // the overriding time, as local seconds
  double overrideAt_ = 0.0;      // the engine's unscaled time when it was set
};

}  // namespace shackle
