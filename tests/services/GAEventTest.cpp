// The analytics tracker: the event names every screen builds, the minutes since the last quit, the
// session and play-time counters, and the events as the trace records them.
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/LocalTime.h"
#include "services/GAEvent.h"
#include "ServicesFixture.h"

namespace shackle::servicestest {
namespace {

// Checks the tracker from two sides: a table of names built without any engine, and runs in a
// booted engine whose store and trace file can be read. The engine tests put the progress, session
// and last-quit numbers in the store under fixed keys, let the tracker combine them with its own
// counters and the clock, and read the finished events back from the trace. Boot has to come
// before Store, SpawnWith and RunFor, because they work on the engine it creates. The trace
// outlives the engine, so the closing tests can still read it after the engine is gone.
TEST(GAEventNames, FollowTheColonScheme) {
  struct Case {
    std::string built, expected;
  };
  // Separators differ between the builders and are part of the names. UnlockOfferSuggested joins
  // "Suggested" straight to the offer, and SessionPlayedName gives "5Played" where SessionStarted
  // gives "5:Started". The tutorial flag drops the level number altogether.
  const Case cases[] = {
      {GAEvent::LevelName(7, false), "Level7"},
      {GAEvent::LevelName(7, true), "Tutorial Level"},
      {GAEvent::Numbered("Levels:Duration:", 3), "Levels:Duration:3"},
      {GAEvent::Numbered("Clicked:SelectBall:", 0), "Clicked:SelectBall:0"},
      {GAEvent::OfferSuggested("Revive", 12), "Rewarded:Revive:Suggested:12"},
      {GAEvent::OfferSuggested("Skip Level", 4), "Rewarded:Skip Level:Suggested:4"},
      {GAEvent::OfferSuggested("REROLL Extra Bonus", 2), "Rewarded:REROLL Extra Bonus:Suggested:2"},
      {GAEvent::UnlockOfferSuggested("ProgressionUnlockBall", 9), "Rewarded:ProgressionUnlockBallSuggested:9"},
      {GAEvent::ExtraStartBonusSuggested("0", 5), "Rewarded:ExtraStartBonus:0:Suggested:5"},
      {GAEvent::RewardedNotice("level_fail_kwpd", "Closed", 8), "Rewarded:level_fail_kwpd:Closed:8"},
      {GAEvent::InterstitialNotice("ShowSucceeded", 10), "Interstitials:ShowSucceeded:10"},
      {GAEvent::BannerNotice("LoadFailed"), "Banner:LoadFailed"},
      {GAEvent::SessionStarted(5), "Session:5:Started"},
      {GAEvent::SessionPlayedName(5), "Session:5Played"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

class GAEventTest : public ServicesTest {};

// The count is field by field: 12 months to a year, 30 days to a month, then the day, hour and
// minute differences. From 31 March 23:50 to 1 April 00:10, 30 - 30 leaves no days, -23 hours give
// -1380 and -40 minutes bring it to -1420.
TEST_F(GAEventTest, MinutesSinceLastQuitCountThirtyDayMonths) {
  Boot();
  struct Case {
    const char* quit;
    const char* now;
    int minutes;
  };
  // The last row is a true day across New Year that reads 0: one year less eleven months is one
  // month, 30 days, and 1 - 31 takes all 30 away again.
  const Case cases[] = {
      {"2024-05-10T08:30:00", "2024-05-10T09:45:00", 75},
      {"2024-05-10T23:50:00", "2024-05-11T00:10:00", 20},
      // A month boundary is off: 31 March 23:50 to 1 April 00:10 reads -1420.
      {"2024-03-31T23:50:00", "2024-04-01T00:10:00", -1420},
      {"2023-12-31T12:00:00", "2024-01-01T12:00:00", (((12 - 11) * 30 + 1 - 31) * 24) * 60},
  };
  for (const Case& c : cases) {
    auto quit = ParseLocalDateTime(c.quit);
    auto now = ParseLocalDateTime(c.now);
    ASSERT_TRUE(quit && now);
    Store().SetInt("GAYear", quit->year);
    Store().SetInt("GAMonth", quit->month);
    Store().SetInt("GADay", quit->day);
    Store().SetInt("GAHour", quit->hour);
    Store().SetInt("GAMinute", quit->minute);
    EXPECT_EQ(GAEvent::MinutesSinceLastQuit(*engine_, *now), c.minutes) << c.quit << " -> " << c.now;
  }
}

TEST_F(GAEventTest, MinutesSinceAFarClockHoldToTheIntRange) {
  // A saved clock from another era (a wrong device clock, an edited store) must not wrap the count.
  Boot();
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  constexpr int32_t kBottom = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* name;
    const char* key;
    int32_t saved;
    int minutes;
  };
  // The unchanged fields leave exactly 30 minutes, 08:00 to 08:30, which is the 30 in the expected
  // values. A minute of kTop gives 30 - kTop, which still fits, while kBottom gives 2147483678,
  // past the top, and is held at kTop. 4142 years come to 2147212800 minutes and fit; one year
  // more does not.
  const Case cases[] = {
      {"YearLongAgo", "GAYear", kBottom, kTop},
      {"YearFarAhead", "GAYear", kTop, kBottom},
      {"DayLongAgo", "GADay", kBottom, kTop},
      {"MinuteFarAhead", "GAMinute", kTop, 30 - kTop},
      {"MinuteLongAgo", "GAMinute", kBottom, kTop},
      // 4143 years of 518400 minutes is just past the top.
      {"JustPastTheTop", "GAYear", 2024 - 4143, kTop},
      {"JustInside", "GAYear", 2024 - 4142, 4142 * 518400 + 30},
  };
  const auto now = ParseLocalDateTime("2024-05-10T08:30:00");
  ASSERT_TRUE(now);
  for (const Case& c : cases) {
    // Clears what the previous case stored, since one store serves all the cases. GAMinute gets
    // its 0 only here, so without this a far minute would leak into the next case.
    for (const char* key : {"GAYear", "GAMonth", "GADay", "GAHour", "GAMinute"}) Store().SetInt(key, 0);
    Store().SetInt("GAYear", 2024);
    Store().SetInt("GAMonth", 5);
    Store().SetInt("GADay", 10);
    Store().SetInt("GAHour", 8);
    Store().SetInt(c.key, c.saved);
    EXPECT_EQ(GAEvent::MinutesSinceLastQuit(*engine_, *now), c.minutes) << c.name;
  }
}

TEST_F(GAEventTest, CountsSessionSecondsAndPlayTimeOnlyAfterTheFirstStart) {
  Boot();
  GAEvent& ga = SpawnWith<GAEvent>("services/GAEvent");
  RunFor(3.5);
  // A range, because the exact frame on which a whole second is counted depends on when the
  // tracker started. The later check compares against a saved value and can be exact.
  EXPECT_GE(ga.SessionLength, 3);
  EXPECT_LE(ga.SessionLength, 4);
  EXPECT_EQ(ga.GamePlayTime, 0);
  int before = ga.SessionLength;
  ga.StartPlayTime();
  RunFor(2.0);
  EXPECT_EQ(ga.SessionLength - before, 2);
  EXPECT_EQ(ga.GamePlayTime, 2);
  // Paused, the physics clock stands still and so do the counters.
  engine_->SetTimeScale(0);
  // RunFor measures unscaled time, so it ends even with the time scale at 0.
  RunFor(2.0);
  EXPECT_EQ(ga.GamePlayTime, 2);
}

TEST_F(GAEventTest, LevelAndSessionEventsCarryTheSavedNumbers) {
  Boot();
  GAEvent& ga = SpawnWith<GAEvent>("services/GAEvent");
  Store().SetInt("ProgressLevel", 14);
  Store().SetInt("SessionNumber", 6);
  // Set by hand to be told apart from the 37 passed in below: LevelReached must report the play
  // time, LevelDuration its argument.
  ga.GamePlayTime = 41;
  ga.LevelDuration(37);
  ga.LevelReached();
  // The clock has to be fixed before GetDateTime, which measures from the saved quit time to now.
  ASSERT_TRUE(engine_->Service<LocalTime>().Override("2024-06-02T10:05:00"));
  Store().SetInt("GAYear", 2024);
  Store().SetInt("GAMonth", 6);
  Store().SetInt("GADay", 1);
  Store().SetInt("GAHour", 22);
  Store().SetInt("GAMinute", 0);
  ga.GetDateTime();
  auto design = TraceOf("design");
  ASSERT_EQ(design.size(), 3u);
  EXPECT_EQ(design[0]["name"], "Levels:Duration:14");
  EXPECT_EQ(design[0]["value"], 37);
  EXPECT_EQ(design[1]["name"], "Levels:Reached:14");
  EXPECT_EQ(design[1]["value"], 41);
  EXPECT_EQ(design[2]["name"], "Session:6:Started");
  // One day is 24 hours, and 10 - 22 takes 12 of them away; the 5 minutes come on top, 725 in all.
  EXPECT_EQ(design[2]["value"], 12 * 60 + 5);

  // From the hundredth launch on, no launch event.
  Store().SetInt("SessionNumber", 100);
  ga.GetDateTime();
  EXPECT_EQ(TraceOf("design").size(), 3u);
}

TEST_F(GAEventTest, QuittingSavesTheTimeAndReportsTheSessionOnce) {
  Boot();
  ASSERT_TRUE(engine_->Service<LocalTime>().Override("2025-02-03T04:05:06"));
  Store().SetInt("SessionNumber", 3);
  GAEvent& ga = SpawnWith<GAEvent>("services/GAEvent");
  RunFor(2.5);
  // Read before quitting, as the reported value must be the length at that moment.
  int length = ga.SessionLength;
  ga.ApplicationQuit();
  ga.ApplicationQuit();
  EXPECT_EQ(Store().GetInt("GAYear"), 2025);
  EXPECT_EQ(Store().GetInt("GAMonth"), 2);
  EXPECT_EQ(Store().GetInt("GADay"), 3);
  EXPECT_EQ(Store().GetInt("GAHour"), 4);
  EXPECT_EQ(Store().GetInt("GAMinute"), 5);
  auto design = TraceOf("design");
  ASSERT_EQ(design.size(), 1u);
  EXPECT_EQ(design[0]["name"], "Session:3Played");
  EXPECT_EQ(design[0]["value"], length);
  // The engine going away (the window closed) does not report the session a second time.
  engine_.reset();
  EXPECT_EQ(TraceOf("design").size(), 1u);
}

TEST_F(GAEventTest, TheRunsInstanceReportsWhenTheEngineCloses) {
  Boot();
  Store().SetInt("SessionNumber", 2);
  SpawnWith<GAEvent>("services/GAEvent");
  RunFor(1.2);
  // ApplicationQuit is never called here, so destroying the engine has to trigger the report by
  // itself.
  engine_.reset();
  auto design = TraceOf("design");
  ASSERT_EQ(design.size(), 1u);
  EXPECT_EQ(design[0]["name"], "Session:2Played");
  bool yearSaved = false;
  // The store went with the engine, so the saved quit time can only be seen in the trace's store
  // lines.
  for (const auto& j : TraceOf("store")) yearSaved |= j["key"] == "GAYear";
  EXPECT_TRUE(yearSaved);
}

TEST_F(GAEventTest, ALaterDuplicateDestroysItselfAndTheFirstStays) {
  Boot();
  GAEvent& first = SpawnWith<GAEvent>("services/GAEvent");
  SceneObject& second = Spawn("services/GAEvent");
  // One frame lets the duplicate's removal take effect before the tagged objects are counted.
  RunFor(1.0 / 60);
  EXPECT_EQ(GAEvent::Instance(*engine_), &first);
  EXPECT_EQ(engine_->FindAllWithTag("GAEvent").size(), 1u);
  (void)second;
  // The first one survives a scene load.
  engine_->LoadScene("Startup");
  RunFor(2.0 / 60);
  EXPECT_EQ(GAEvent::Instance(*engine_), &first);
}

}  // namespace
}  // namespace shackle::servicestest
