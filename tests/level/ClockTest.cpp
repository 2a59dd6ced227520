// The day-change clock driven by the local time: the stamps of the first run, when a new day begins,
// the countdown hours, and the first-launch timer that survives scene loads.
#include "StartupFixture.h"
#include "level/Clock.h"

namespace shackle::startuptest {
namespace {

class ClockTest : public StartupTest {
 protected:
  level::Clock& MakeClock() {
    SceneObject& object = engine_->CreateObject("Clock");
    return object.AddComponent<level::Clock>();
  }
  // Moves the local time and lets the clock's per-second check see it.
  void At(const std::string& when) {
    SetClock(when);
    RunFor(1.1);
  }
  bool NewDay() {
    bool raised = Store().GetInt("NewDailyReward") == 1;
    if (raised) {
      for (const char* key : {"MissionDelete", "Show_DailyReward", "Show_DailyMission"})
        EXPECT_EQ(Store().GetInt(key), 1) << key;
      EXPECT_EQ(Store().GetInt("FirstTimer"), 0);
    }
    for (const char* key : {"NewDailyReward", "MissionDelete", "Show_DailyReward", "Show_DailyMission"})
      Store().SetInt(key, 0);
    return raised;
  }
  int Date(const std::string& when) { return level::Clock::DateNumber(*ParseLocalDateTime(when)); }
};

TEST(ClockStamps, DateNumbersWrapAndShareMonthEnds) {
  auto date = [](const char* t) { return level::Clock::DateNumber(*ParseLocalDateTime(t)); };
  EXPECT_LT(date("2024-03-10T00:00:00"), 0) << "the product wraps for these years";
  EXPECT_EQ(date("2024-03-10T00:00:00"), int32_t(uint32_t(2024) * 31104000u + 3u * 2592000u + 10u * 86400u));
  EXPECT_LT(date("2024-03-10T00:00:00"), date("2024-03-11T00:00:00"));
  EXPECT_EQ(date("2024-03-31T00:00:00"), date("2024-04-01T00:00:00"));
  EXPECT_EQ(date("2024-12-31T00:00:00"), date("2025-01-01T00:00:00"));
  EXPECT_EQ(level::Clock::TimeOfDay(*ParseLocalDateTime("2024-03-10T14:30:05")), 14 * 3600 + 30 * 60 + 5);
}

TEST_F(ClockTest, FirstRunSavesStampsWithoutANewDay) {
  struct Case {
    const char* when;
    int resetHour;
  } cases[] = {{"2024-05-10T14:30:00", 14}, {"2024-05-10T00:20:00", 23}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    Boot();
    SetClock(c.when);
    level::Clock& clock = MakeClock();
    EXPECT_EQ(Store().GetInt("SaveDataHour", -1), c.resetHour);
    EXPECT_EQ(Store().GetInt("SaveDataDate"), Date(c.when));
    EXPECT_EQ(Store().GetInt("SaveDataTime"), level::Clock::TimeOfDay(*ParseLocalDateTime(c.when)));
    EXPECT_EQ(Store().GetInt("FirstTimer"), 1);
    EXPECT_EQ(clock.OffSetHour, c.resetHour);
    EXPECT_FALSE(Store().HasKey("NewDailyReward"));
    TearDown();
  }
}

TEST_F(ClockTest, NewDayNeedsALaterDateTheResetHourAndTheLastChangeTime) {
  Boot();
  SetClock("2024-05-10T14:30:00");
  MakeClock();
  struct Step {
    const char* when;
    bool newDay;
  } steps[] = {
      {"2024-05-10T23:00:00", false},  // same date
      {"2024-05-11T14:50:00", false},  // later date, but hour 14 is not past the reset hour
      {"2024-05-11T15:00:00", true},   // past 15:00 and past 14:30
      {"2024-05-11T20:00:00", false},  // same date as the change
      {"2024-05-13T16:10:00", true},   // opened days later: the change happens then
      {"2024-05-14T15:30:00", false},  // must now be later in the day than 16:10
      {"2024-05-14T16:20:00", true},
      {"2024-05-12T18:00:00", false},  // the device clock set back
      {"2024-05-31T17:00:00", true},
      {"2024-06-01T18:00:00", false},  // the 31st and the 1st share a date number
      {"2024-06-02T18:00:00", true},
  };
  for (const Step& s : steps) {
    At(s.when);
    EXPECT_EQ(NewDay(), s.newDay) << s.when;
  }
  EXPECT_EQ(Store().GetInt("SaveDataHour"), 14) << "the reset hour is written once";
}

TEST_F(ClockTest, CountdownRunsTowardsTheNextChange) {
  Boot();
  SetClock("2024-05-10T14:30:00");
  level::Clock& clock = MakeClock();
  At("2024-05-10T16:45:20");
  // First day: towards R:00:00 of the next day.
  EXPECT_EQ(clock.CurrentHour, 14 + 23 - 16);
  EXPECT_EQ(clock.CurrentMinute, 59 - 45);
  EXPECT_NEAR(clock.CurrentSecond, 59 - 21, 1);
  At("2024-05-11T10:15:00");  // later date, before the reset hour
  EXPECT_EQ(clock.CurrentHour, 14 - 10);
  At("2024-05-11T15:05:00");  // the day changes; FirstTimer is 0 from now on
  EXPECT_EQ(clock.CurrentHour, 14 + 24 - 15);
}

TEST_F(ClockTest, FirstDailyRewardTimerOnceAndAcrossSceneLoads) {
  Boot();
  SetClock("2024-05-10T13:59:30");
  level::Clock& clock = MakeClock();
  clock.SaveFirstDailyRewardTimer();
  EXPECT_EQ(Store().GetInt("FirtLaunch_DailyReward"), 1);
  EXPECT_EQ(Store().GetInt("SaveFirstLaunchMinute_DailyReward"), 1) << "(59 + 2) mod 60";
  Store().SetInt("SaveFirstLaunchMinute_DailyReward", 33);
  clock.SaveFirstDailyRewardTimer();  // the key exists now: nothing happens
  EXPECT_EQ(Store().GetInt("SaveFirstLaunchMinute_DailyReward"), 33);
  // A duplicate clock in the next scene does not take over; the pending call arrives on the first.
  RunFor(60);
  engine_->LoadScene("World 2");
  RunFor(kFrame);
  SceneObject& again = engine_->CreateObject("Clock");
  again.AddComponent<level::Clock>();
  EXPECT_EQ(level::Clock::Instance(*engine_), &clock);
  RunFor(119.8);
  EXPECT_FALSE(Store().HasKey("Show_DailyReward"));
  RunFor(0.3);
  EXPECT_EQ(Store().GetInt("Show_DailyReward"), 1);
}

}  // namespace
}  // namespace shackle::startuptest
