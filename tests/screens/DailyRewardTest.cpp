// The daily reward calendar inside a running game with the run-long clock: the first-launch wait,
// days unlocked by the clock's day changes (late, early, backwards, several at once), claiming money and
// the gift car, the video for the next day, the countdown texts and leaving the calendar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HubFixture.h"
#include "level/Clock.h"
#include "screens/MainDailyReward.h"
#include "services/UIFloatText.h"  // complete before TQManager.h: its field table needs the type
#include "services/TQManager.h"

namespace shackle::hubtest {
namespace {

// A calendar past its first-launch wait on `day` of the cycle, with `claimed` the highest day claimed.
Keys OnDay(int day, int claimed = 0, int gift = 0) {
  return {{"FirtLaunch_DailyReward", 2}, {"SaveFirstLaunchMinute_DailyReward", 0}, {"Length_Day", day},
          {"Reward_Today", day}, {"DayClosed", day - 1}, {"DayClaimed", claimed}, {"Length_GiftDailyReward", gift}};
}

// Two digits with a leading zero, as each field of a countdown shows.
std::string Two(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

Keys With(Keys keys, const Keys& more) {
  for (const auto& [key, value] : more) keys[key] = value;
  return keys;
}

class DailyReward : public HubTest {
 protected:
  // A launch with the device's clock at `when` (the clock's first run when no stamps are given).
  void Launch(const std::string& when, const Keys& keys = {}, bool ready = true) {
    startClock_ = when;
    Boot(keys, ready);
    ASSERT_NE(Calendar(), nullptr);
  }
  MainDailyReward* Calendar() const {
    return Hub() && Hub()->PanelDailyReward ? Hub()->PanelDailyReward->GetComponent<MainDailyReward>() : nullptr;
  }
  // The menu's daily button; the trace is read from after it.
  void Open() {
    Hub()->Daily();
    Frame();
    Mark();
  }
  // The device's clock moves to `when` and runs on for `seconds`; a little more than a second lets the
  // clock's once-a-second check see every second of it.
  void At(const std::string& when, double seconds = 1.1) {
    ASSERT_TRUE(engine_->Service<LocalTime>().Override(when)) << when;
    RunFor(seconds);
  }
  // Each day's look: C claimable, N not yet, D done; ? when a day shows none or several.
  std::string Looks() const {
    const MainDailyReward& c = *Calendar();
    std::string looks;
    for (size_t i = 0; i < 3; ++i) {
      bool claimable = Shown(c.PanelReward_Today[i]), notYet = Shown(c.PanelUnReward_Today[i]),
           done = Shown(c.PanelClosed[i]);
      looks += claimable + notYet + done != 1 ? '?' : claimable ? 'C' : notYet ? 'N' : 'D';
    }
    return looks;
  }
  // The buttons under the days: "open", "video", "close", joined by "+"; "" when none shows.
  std::string Buttons() const {
    const MainDailyReward& c = *Calendar();
    std::string shown;
    for (auto [button, name] : {std::pair{&c.ButtonClaimOpen, "open"}, std::pair{&c.ButtonClaimVideo, "video"},
                                std::pair{&c.ButtonClaimClose, "close"}})
      if (Shown(*button)) shown += (shown.empty() ? "" : "+") + std::string(name);
    return shown;
  }
  // The gift car shown on day 3 by name; "" or several names joined when the showing is wrong.
  std::string GiftShown() const {
    std::string names;
    for (const ObjectRef& gift : Calendar()->AllGift)
      if (Shown(gift)) names += gift->Name();
    return names;
  }
  int Key(const char* key) { return Store().GetInt(key); }
  std::string TimerText(size_t i) const { return Calendar()->Timer.at(i)->Content; }
  // Coins of the burst on screen now: they sit under the day cards' row while they fly.
  int CoinsFlying() const {
    SceneObject* row = Calendar()->PanelReward_Today[0]->Parent()->Parent();
    int coins = 0;
    for (SceneObject* child : row->Children())
      if (!child->IsDestroying() && child->Name().rfind("CoinFX", 0) == 0) ++coins;
    return coins;
  }
  int Count(const std::vector<std::string>& list, const std::string& item) const {
    return int(std::count(list.begin(), list.end(), item));
  }
};

TEST(DailyRewardTexts, CountdownFieldsHaveTwoDigits) {
  struct Case {
    int h, m, s;
    const char* text;
  } cases[] = {{0, 0, 0, "00:00:00"}, {5, 3, 9, "05:03:09"}, {23, 59, 59, "23:59:59"}, {24, 10, 0, "24:10:00"}};
  for (const Case& c : cases) EXPECT_EQ(MainDailyReward::CountdownText(c.h, c.m, c.s), c.text);
  EXPECT_EQ(MainDailyReward::FirstLaunchCountdownText(2, 7), "00:02:07");
  EXPECT_EQ(MainDailyReward::FirstLaunchCountdownText(0, 59), "00:00:59");
}

TEST_F(DailyReward, TheFirstLaunchWaitsUntilTheMinuteAfterTheSavedOneThenOpensDayOne) {
  Launch("2024-05-10T14:30:10", {{"Money", 50}});
  // The first level start saved the wait: minute 32 of the hour.
  EXPECT_EQ(Key("FirtLaunch_DailyReward"), 1);
  EXPECT_EQ(Key("SaveFirstLaunchMinute_DailyReward"), 32);
  Open();
  EXPECT_EQ(Looks(), "NNN");
  EXPECT_EQ(Buttons(), "video");
  LocalDateTime now = engine_->Service<LocalTime>().Now();
  EXPECT_EQ(TimerText(0), "刷新倒计时:  00:02:" + Two(59 - now.second));
  EXPECT_EQ(TimerText(1), TimerText(0).substr(std::string(MainDailyReward::kTimerLabel).size()));
  // Nothing to claim while waiting.
  Calendar()->ButtonClaim();
  Calendar()->ButtonClaimPanel(1);
  EXPECT_EQ(Key("Money"), 50);
  EXPECT_EQ(Key("DayClaimed"), 0);

  // The device's clock set back a minute: three minutes are left, still a wait.
  At("2024-05-10T14:29:30", 0.05);
  EXPECT_EQ(TimerText(1).substr(0, 6), "00:03:");
  EXPECT_EQ(Key("FirtLaunch_DailyReward"), 1);
  At("2024-05-10T14:32:58");
  EXPECT_EQ(TimerText(1).substr(0, 6), "00:00:") << "minute 32 itself still waits";
  EXPECT_EQ(Looks(), "NNN");
  At("2024-05-10T14:33:00");
  EXPECT_EQ(Key("FirtLaunch_DailyReward"), 2);
  EXPECT_EQ(Looks(), "CNN");
  EXPECT_EQ(Buttons(), "open");
  EXPECT_EQ(Key("Length_Day"), 1);
  EXPECT_EQ(Key("Reward_Today"), 1);
  // From now on the countdown is the clock's: towards 14:00 of the next day on the first day.
  RunFor(0.1);
  const level::Clock* clock = level::Clock::Instance(*engine_);
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(clock->CurrentHour, 14 + 23 - 14);
  EXPECT_EQ(TimerText(0), "刷新倒计时:  23:26:" + Two(clock->CurrentSecond));
}

TEST_F(DailyReward, TheClockOpensTheCalendarThreeMinutesAfterTheFirstLevelStart) {
  Launch("2024-05-10T09:00:00");
  EXPECT_FALSE(Store().HasKey("Show_DailyReward"));
  RunFor(180.0);
  EXPECT_EQ(Key("Show_DailyReward"), 1);
  // The next level start shows the calendar in place of the menu, and the flag is spent.
  engine_->LoadScene("World 1");
  RunFor(0.2);
  EXPECT_TRUE(Shown(Hub()->PanelDailyReward));
  EXPECT_FALSE(Shown(Hub()->PanelMainMenu));
  EXPECT_EQ(Key("Show_DailyReward"), 0);
  EXPECT_EQ(Looks(), "CNN") << "three minutes on, the first-launch wait is over";
}

TEST_F(DailyReward, DaysFollowTheClocksDayChangesEarlyLateAndBackwards) {
  // First run at 14:30: the reset hour is 14. The calendar stays open throughout, as a player would
  // leave it, so each change shows at once.
  Launch("2024-05-10T14:30:00", OnDay(1));
  Open();
  struct Step {
    const char* when;
    const char* looks;
    int day;
    double seconds = 1.1;
  } steps[] = {
      {"2024-05-10T23:59:00", "CNN", 1},  // the same date
      {"2024-05-11T14:59:58", "CNN", 1},  // a later date at the reset hour itself: not yet
      {"2024-05-11T15:00:00", "DCN", 2},  // past 15:00 and past 14:30: day 1 unclaimed is lost
      {"2024-05-10T18:00:00", "DCN", 2},  // the device's clock set back a day
      {"2024-05-11T22:00:00", "DCN", 2},  // forward again, but to the date of the last change
      {"2024-05-14T16:10:00", "DDC", 3},  // days away: one change only, at the time it is noticed
      {"2024-05-15T16:10:00", "DDC", 3, 0.05},  // exactly the time of the last change: not later, not yet
      {"2024-05-15T16:10:01", "CNN", 1},  // a second later: a new cycle
      {"2024-05-31T17:00:00", "DCN", 2},
      {"2024-06-01T18:00:00", "DCN", 2},  // the 31st and the 1st share a date number
      {"2024-06-02T18:00:00", "DDC", 3},
  };
  for (const Step& s : steps) {
    At(s.when, s.seconds);
    EXPECT_EQ(Looks(), s.looks) << s.when;
    EXPECT_EQ(Key("Length_Day"), s.day) << s.when;
    EXPECT_EQ(Key("Reward_Today"), s.day) << s.when;
    EXPECT_EQ(Key("DayClosed"), s.day - 1) << s.when;
    EXPECT_EQ(Key("NewDailyReward"), 0) << "the open calendar takes each new day at once; " << s.when;
  }
  EXPECT_EQ(Key("Length_GiftDailyReward"), 1) << "one cycle ended";
  EXPECT_EQ(GiftShown(), "06");
}

TEST_F(DailyReward, TwoDayChangesWhileTheCalendarIsAwayUnlockOnlyTheNextDay) {
  Launch("2024-05-10T14:30:00", OnDay(1, 1));
  At("2024-05-11T15:30:00");
  At("2024-05-12T16:00:00");
  EXPECT_EQ(Key("NewDailyReward"), 1);
  EXPECT_EQ(Key("Length_Day"), 1) << "nothing moves while the calendar is not shown";
  Open();
  EXPECT_EQ(Key("NewDailyReward"), 0);
  EXPECT_EQ(Looks(), "DCN");
  EXPECT_EQ(Key("Length_Day"), 2);
  EXPECT_EQ(Key("DayClaimed"), 1);
}

TEST_F(DailyReward, ANewDayDuringTheFirstLaunchWaitGoesStraightToDayTwo) {
  Launch("2024-05-10T14:30:00", {{"FirtLaunch_DailyReward", 1}, {"SaveFirstLaunchMinute_DailyReward", 32}});
  Calendar()->NewDay();
  EXPECT_EQ(Key("FirtLaunch_DailyReward"), 2);
  EXPECT_EQ(Key("Length_Day"), 2);
  EXPECT_EQ(Key("DayClosed"), 1);
  Open();
  EXPECT_EQ(Looks(), "DCN");
}

TEST_F(DailyReward, ClaimingMoneyPaysOnceWithOneBurstAndClaimingAgainDoesNothing) {
  Launch("2024-05-10T14:30:00", With(OnDay(1), {{"Money", 1000}, {"Vibrate", 1}}));
  Open();
  MainDailyReward& calendar = *Calendar();
  calendar.ButtonClaim();
  EXPECT_EQ(Key("Money"), 1300);
  EXPECT_EQ(Key("DayClaimed"), 1);
  EXPECT_EQ(Looks(), "DNN");
  EXPECT_EQ(Buttons(), "video") << "a video is ready for the next day";
  EXPECT_EQ(DesignNames(), std::vector<std::string>{"Clicked:ClaimDay1"});
  EXPECT_EQ(CoinsFlying(), 10) << "the burst starts from day 1's card";
  // Pressing again, by either button, changes nothing.
  calendar.ButtonClaim();
  calendar.ButtonClaimPanel(1);
  calendar.ButtonClaimPanel(2);  // not today
  EXPECT_EQ(Key("Money"), 1300);
  EXPECT_EQ(DesignNames(), std::vector<std::string>{"Clicked:ClaimDay1"});
  RunFor(3.0);
  EXPECT_EQ(calendar.Money->Content, "1300");
  EXPECT_EQ(CoinsFlying(), 0) << "every coin reached the money logo";
  EXPECT_EQ(Count(Haptics(), "Medium"), 1);
  EXPECT_EQ(Count(Haptics(), "Light"), 10);

  // Day 2 on the same calendar: the money counts up, but the screen's one burst is spent.
  Mark();
  calendar.NewDay();
  calendar.ButtonClaimPanel(3);  // not today
  EXPECT_EQ(Key("DayClaimed"), 1);
  calendar.ButtonClaimPanel(2);
  EXPECT_EQ(Key("Money"), 2800);
  EXPECT_EQ(Looks(), "DDN");
  EXPECT_EQ(CoinsFlying(), 0);
  EXPECT_TRUE(calendar.CountMoney);
  RunFor(4.0);
  EXPECT_EQ(calendar.Money->Content, "2800");
  EXPECT_EQ(DesignNames(), std::vector<std::string>{"Clicked:ClaimDay2"});
}

TEST_F(DailyReward, DayThreeGivesTheCyclesGiftCarAndSelectsIt) {
  struct Case {
    int gift;
    const char* name;
    int storeIndex;
  } cases[] = {{0, "05", 4}, {1, "06", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch("2024-05-10T14:30:00", With(OnDay(3, 2, c.gift), {{"Money", 10}}));
    Open();
    EXPECT_EQ(GiftShown(), c.name);
    EXPECT_EQ(Looks(), "DDC");
    Calendar()->ButtonClaimPanel(3);
    EXPECT_EQ(Key("Cars"), c.storeIndex);
    EXPECT_EQ(Key((std::string("AllItemCars") + c.name).c_str()), 1);
    EXPECT_EQ(Key(("AllPurchaseCars0" + std::to_string(c.gift)).c_str()), 1);
    EXPECT_EQ(Key("Money"), 10) << "the car day pays no money";
    EXPECT_EQ(Looks(), "DDD");
    EXPECT_EQ(Buttons(), "video");
    EXPECT_EQ(CoinsFlying(), 0);
    EXPECT_EQ(DesignNames(), std::vector<std::string>{"Clicked:ClaimDay3"});
    EXPECT_TRUE(Shown(Hub()->PanelDailyReward)) << "gift cars remain, the calendar stays";
    TearDown();
  }
}

TEST_F(DailyReward, TheLastGiftCarClosesTheCalendarAndTheMenuDropsItsButton) {
  Launch("2024-05-10T14:30:00", With(OnDay(3, 2, 2), {{"AllItemCars05", 1}, {"AllItemCars06", 1}}));
  EXPECT_TRUE(Shown(Hub()->ButtonDaily)) << "car 07 is still to be won";
  Open();
  Calendar()->ButtonClaim();
  EXPECT_EQ(Key("AllItemCars07"), 1);
  EXPECT_EQ(Buttons(), "");
  // The refresh after the car is won leaves the calendar before the claim's own event.
  EXPECT_EQ(DesignNames(), (std::vector<std::string>{"Clicked:Exit DailyReward", "Clicked:ClaimDay3"}));
  // Before play, leaving rebuilds the level: the won car is the one it starts with.
  RunFor(0.2);
  EXPECT_EQ(Scenes(), std::vector<std::string>{"World 1"});
  EXPECT_EQ(Key("Cars"), 6);
  EXPECT_FALSE(Shown(Hub()->ButtonDaily));
  EXPECT_FALSE(Shown(Hub()->PanelDailyReward));
}

TEST_F(DailyReward, TheVideoStartsTheNextDayOnlyWhenWatched) {
  Launch("2024-05-10T14:30:00", OnDay(1, 1));
  Open();
  ASSERT_EQ(Buttons(), "video");
  Outside().Headless()->SetWatchedToTheEnd(false);
  Calendar()->VideoForNewDay();
  EXPECT_EQ(Key("Length_Day"), 1) << "a skipped video adds no day";
  Outside().Headless()->SetWatchedToTheEnd(true);
  Calendar()->VideoForNewDay();
  EXPECT_EQ(Key("Length_Day"), 2);
  EXPECT_EQ(Looks(), "DCN");
  EXPECT_EQ(Buttons(), "open");
  // After day 3 the video starts the next cycle with the next gift car.
  Calendar()->ButtonClaim();
  Calendar()->VideoForNewDay();
  Calendar()->ButtonClaim();
  Calendar()->VideoForNewDay();
  EXPECT_EQ(Looks(), "CNN");
  EXPECT_EQ(Key("Length_GiftDailyReward"), 1);
  EXPECT_EQ(GiftShown(), "06");
}

TEST_F(DailyReward, WithoutAReadyVideoTheComeBackLaterButtonShowsTheCountdown) {
  Launch("2024-05-10T14:30:00", OnDay(2, 2), false);
  Open();
  EXPECT_EQ(Buttons(), "close");
  At("2024-05-10T16:45:20");
  // First day of the clock: towards 14:00 of the next day.
  int second = level::Clock::Instance(*engine_)->CurrentSecond;
  EXPECT_EQ(TimerText(1), "21:14:" + Two(second));
  EXPECT_EQ(TimerText(0), std::string("刷新倒计时:  ") + TimerText(1));
}

TEST_F(DailyReward, TheGiftIndexWrapsFromTheLastGiftToTheFirst) {
  Launch("2024-05-10T14:30:00", OnDay(3, 3, 2));
  Calendar()->NewDay();
  EXPECT_EQ(Key("Length_GiftDailyReward"), 0);
  EXPECT_EQ(Key("DayClaimed"), 0);
  EXPECT_EQ(Key("Length_Day"), 1);
}

TEST_F(DailyReward, LeavingDuringPlayHidesTheCalendarAndBeforePlayRebuildsTheLevel) {
  Launch("2024-05-10T14:30:00", With(OnDay(1), {{"Money", 400}}));
  Open();
  Calendar()->Exit();
  RunFor(0.2);
  EXPECT_EQ(Scenes(), std::vector<std::string>{"World 1"});
  EXPECT_EQ(DesignNames(), std::vector<std::string>{"Clicked:Exit DailyReward"});

  Hub()->PlayGame();
  Open();
  ASSERT_TRUE(Shown(Hub()->PanelDailyReward));
  Calendar()->ButtonClaim();
  Calendar()->Exit();
  RunFor(0.2);
  EXPECT_FALSE(Shown(Hub()->PanelDailyReward));
  EXPECT_TRUE(Scenes().empty());
  EXPECT_EQ(Hub()->Money->Content, "700") << "the hub shows the claimed money at once";
}

TEST_F(DailyReward, DecorationsAndTheGiftCarSpinFortyDegreesASecond) {
  Launch("2024-05-10T14:30:00", OnDay(1));
  Open();
  MainDailyReward& calendar = *Calendar();
  ASSERT_FALSE(calendar.Transparent.empty());
  Quaternion before = calendar.Transparent[0]->LocalRotation();
  Quaternion gift = calendar.AllGift[0]->LocalRotation();
  RunFor(1.0);
  EXPECT_NEAR(Angle(before, calendar.Transparent[0]->LocalRotation()), 40.0f, 1.0f);
  Vector3 turned = calendar.AllGift[0]->LocalRotation() * Vector3{1, 0, 0};
  EXPECT_NEAR(Angle(gift, calendar.AllGift[0]->LocalRotation()), 40.0f, 1.0f);
  EXPECT_NEAR(turned.y, 0.0f, 1e-4f) << "the car turns about its upward axis";
}

// The channel's push item shows on the menu two seconds after the loading screen; a press on the
// daily button must still reach the button, not the advertisement's frame.
TEST_F(DailyReward, TheMenusDailyButtonTakesAPressWhileThePushItemShows) {
  Launch("2024-05-10T14:30:00", OnDay(1));
  RunFor(2.5);
  TQManager* tq = TQManager::Instance(*engine_);
  ASSERT_TRUE(tq && tq->pushItem && tq->pushItem->Object().ActiveInHierarchy());
  ASSERT_TRUE(Shown(Hub()->ButtonDaily));
  const RectTransform* rect = Hub()->ButtonDaily->GetComponent<RectTransform>();
  ASSERT_TRUE(rect && rect->IsLaidOut());
  const SceneObject* hit = engine_->Service<UiService>().HitTest(rect->PixelRect().Center());
  while (hit && hit != Hub()->ButtonDaily.Get()) hit = hit->Parent();
  EXPECT_EQ(hit, Hub()->ButtonDaily.Get()) << "something is drawn over the daily button";
}

}  // namespace
}  // namespace shackle::hubtest
