// Local date and time: reading the override text, calendar arithmetic across month, leap-day and year
// ends, the override moving with unscaled game time, and the device clock when nothing overrides it.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/core/LocalTime.h"

namespace shackle {
namespace {

TEST(LocalTimeParseTest, OnlyARealDateAndTimeInTheExactFormIsRead) {
  struct Case {
    const char* text;
    bool valid;
  };
  // 2000 is a leap year because it divides by 400, while 1900 divides only by 100 and is not.
  // "+024" has the right length and would get past a number reader that accepts signs. Second 60
  // is refused, so leap seconds cannot be written.
  const Case cases[] = {
      {"2024-02-29T23:59:59", true},  {"2023-02-28T00:00:00", true},  {"2000-02-29T12:00:00", true},
      {"0001-01-01T00:00:00", true},  {"9999-12-31T23:59:59", true},  {"2023-02-29T00:00:00", false},
      {"1900-02-29T00:00:00", false}, {"2024-04-31T00:00:00", false}, {"2024-13-01T00:00:00", false},
      {"2024-00-10T00:00:00", false}, {"2024-01-00T00:00:00", false}, {"2024-01-01T24:00:00", false},
      {"2024-01-01T23:60:00", false}, {"2024-01-01T23:59:60", false}, {"2024-01-01 10:00:00", false},
      {"2024-1-01T10:00:00", false},  {"2024-01-01T10:00:00Z", false}, {"2024-01-01T10:00", false},
      {"+024-01-01T10:00:00", false}, {"0000-01-01T10:00:00", false}, {"", false},
  };
  for (const Case& c : cases) {
    std::optional<LocalDateTime> parsed = ParseLocalDateTime(c.text);
    EXPECT_EQ(parsed.has_value(), c.valid) << c.text;
    if (parsed) {
      // The accepted form has fixed widths, so formatting a parsed value must give back the very
      // same text.
      EXPECT_EQ(FormatLocalDateTime(*parsed), c.text);
    }
  }
}

TEST(LocalTimeParseTest, CalendarSecondsAndDaysOfTheWeek) {
  struct Case {
    const char* text;
    int64_t seconds;
    int dayOfWeek;  // 0 Sunday
  };
  // Seconds count from the start of 1970 with no time zone applied. 2024-01-01 is day 19723, and
  // 19723 * 86400 = 1704067200; day 0 was a Thursday (4), so its weekday is (19723 + 4) % 7 = 1,
  // Monday. The value -1 needs division that rounds down: rounding towards zero would put it on
  // day 0 instead of the day before.
  const Case cases[] = {
      {"1970-01-01T00:00:00", 0, 4},           {"1969-12-31T23:59:59", -1, 3},
      {"2000-02-29T00:00:00", 951782400, 2},   {"2024-01-01T00:00:00", 1704067200, 1},
      {"2024-03-02T18:30:15", 1709404215, 6},  {"1900-03-01T00:00:00", -2203891200, 4},
  };
  for (const Case& c : cases) {
    std::optional<LocalDateTime> parsed = ParseLocalDateTime(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(ToLocalSeconds(*parsed), c.seconds) << c.text;
    EXPECT_EQ(parsed->dayOfWeek, c.dayOfWeek) << c.text;
    EXPECT_EQ(FromLocalSeconds(c.seconds), *parsed) << c.text;
  }
}

TEST(LocalTimeTest, OverrideAdvancesWithUnscaledTimeAcrossDayAndYearEnds) {
  struct Case {
    const char* start;
    int frames;  // of 1/60 s
    const char* after;
  };
  // 61 frames are just over one second and 59 just under, so only whole seconds may show. The last
  // case runs 216000 frames, one hour, which gives small rounding errors in the summed time a
  // chance to grow into a wrong second.
  const Case cases[] = {
      {"2023-12-31T23:59:58", 120, "2024-01-01T00:00:00"},
      {"2024-02-28T23:59:59", 61, "2024-02-29T00:00:00"},
      {"2023-02-28T23:59:59", 60, "2023-03-01T00:00:00"},
      {"2024-05-10T08:00:00", 59, "2024-05-10T08:00:00"},  // not yet a whole second
      {"2024-05-10T08:00:00", 3600 * 60, "2024-05-10T09:00:00"},
  };
  for (const Case& c : cases) {
    Engine engine;
    engine.SetTimeScale(0);  // paused: the calendar still moves
    // If this half second were counted, the 59-frame case would reach about 1.48 s and read
    // 08:00:01.
    engine.Frame(0.5f);      // the override counts from when it is set, not from launch
    LocalTime& clock = engine.Service<LocalTime>();
    ASSERT_TRUE(clock.Override(c.start)) << c.start;
    EXPECT_EQ(FormatLocalDateTime(clock.Now()), c.start);
    for (int i = 0; i < c.frames; ++i) engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(FormatLocalDateTime(clock.Now()), c.after) << c.start << " + " << c.frames << " frames";
  }
}

TEST(LocalTimeTest, AMalformedOverrideIsRefusedAndChangesNothing) {
  Engine engine;
  LocalTime& clock = engine.Service<LocalTime>();
  EXPECT_FALSE(clock.Override("tomorrow"));
  EXPECT_FALSE(clock.IsOverridden());
  ASSERT_TRUE(clock.Override("2024-06-01T12:00:00"));
  // June has 30 days. This refusal comes while an override is in force, so the earlier one must
  // survive it; the first refusal came with none set.
  EXPECT_FALSE(clock.Override("2024-06-31T12:00:00"));
  EXPECT_TRUE(clock.IsOverridden());
  EXPECT_EQ(FormatLocalDateTime(clock.Now()), "2024-06-01T12:00:00");
  EXPECT_EQ(clock.Now().dayOfWeek, 6);
}

// The wall clock of the machine, in the same local seconds.
int64_t DeviceLocalSeconds() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0. tm_sec may be 60 in a leap second, which is held
  // to 59, the highest second the parser accepts.
  LocalDateTime v{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec > 59 ? 59 : local.tm_sec, 0};
  return ToLocalSeconds(v);
}

TEST(LocalTimeTest, WithoutAnOverrideItIsTheDeviceClock) {
  Engine engine;
  LocalTime& clock = engine.Service<LocalTime>();
  // An override far in the past is set first, so if ClearOverride failed to drop it the reading
  // would fall below the lower bound.
  ASSERT_TRUE(clock.Override("2001-01-01T00:00:00"));
  clock.ClearOverride();
  // The clock may tick between calls, so the reading is held between two others instead of being
  // compared for equality. This relies on local time not being set back in between.
  int64_t before = DeviceLocalSeconds();
  int64_t read = clock.NowSeconds();
  int64_t after = DeviceLocalSeconds();
  EXPECT_GE(read, before);
  EXPECT_LE(read, after);
}

}  // namespace
}  // namespace shackle
