// The daily missions inside a running game: the panel is opened as the hub opens it, the counters are
// written as play writes them, and the test reads the rows, the gift area, the saved keys and the trace.
// The day changes come from the run-long clock with the local time set by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HubFixture.h"
#include "level/Clock.h"
#include "level/TimerAds.h"
#include "platform/core/LocalTime.h"
#include "screens/MainDailyMissions.h"

namespace shackle::hubtest {
namespace {

constexpr const char* kProgress[3] = {"Length_MissionPanel01", "Length_MissionPanel02", "Length_MissionPanel03"};
constexpr const char* kClaimed[3] = {"Mission_Panel01Close", "Mission_Panel02Close", "Mission_Panel03Close"};
constexpr const char* kWord[3] = {"Short", "Medium", "Long"};

class DailyMissions : public HubTest {
 protected:
  MainDailyMissions* Screen() const {
    return Hub() && Hub()->PanelDailyMission ? Hub()->PanelDailyMission->GetComponent<MainDailyMissions>() : nullptr;
  }
  // Opens the panel from the main menu's button and waits for the three rows to come in.
  void Open() {
    ASSERT_NE(Screen(), nullptr);
    Hub()->Mission();
    RunFor(1.6);
  }
  // Boots on keys with which the level start opens the panel, and waits for its rows; null when the
  // panel did not open.
  MainDailyMissions* BootOpened(const Keys& keys) {
    Boot(keys);
    RunFor(1.6);
    return Screen() && Shown(Hub()->PanelDailyMission) ? Screen() : nullptr;
  }
  void Close() {
    Hub()->PanelDailyMission->SetActive(false);
    Frame();
  }
  int Target(int n, int set = 0) const {
    int target = -1;
    EXPECT_TRUE(Screen()->TargetOf(n, set, target));
    return target;
  }
  int Price(int n, int set = 0) const {
    const std::vector<int>* prices[3] = {&Screen()->PriceMission_01, &Screen()->PriceMission_02,
                                         &Screen()->PriceMission_03};
    return (*prices[n])[size_t(set)];
  }
  const std::vector<ObjectRef>& Looks(int n) const {
    return n == 0 ? Screen()->AllPanel_01 : n == 1 ? Screen()->AllPanel_02 : Screen()->AllPanel_03;
  }
  std::string NameShown(int n, int look) const {
    const auto& names = n == 0   ? Screen()->TextNameMission_01
                        : n == 1 ? Screen()->TextNameMission_02
                                 : Screen()->TextNameMission_03;
    return names[size_t(look)]->Content;
  }
  std::string PriceShown(int n, int look) const {
    const auto& prices = n == 0   ? Screen()->TextPriceMission_01
                         : n == 1 ? Screen()->TextPriceMission_02
                                  : Screen()->TextPriceMission_03;
    return prices[size_t(look)]->Content;
  }
  std::string ProgressShown(int n) const {
    const Ref<Text>& t = n == 0   ? Screen()->TextProgressValueMission_01
                         : n == 1 ? Screen()->TextProgressValueMission_02
                                  : Screen()->TextProgressValueMission_03;
    return t->Content;
  }
  float FillShown(int n) const {
    const Ref<UiImage>& bar = n == 0   ? Screen()->ImageProgressMission_01
                              : n == 1 ? Screen()->ImageProgressMission_02
                                       : Screen()->ImageProgressMission_03;
    return bar->FillAmount;
  }
  // Which of the three looks of mission n is up: 0 in progress, 1 completed, 2 reach level; -1 none.
  int LookShown(int n) const {
    int shown = -1, count = 0;
    for (int look = 0; look < 3; ++look)
      if (Shown(Looks(n)[size_t(look)])) shown = look, ++count;
    EXPECT_LE(count, 1) << "mission " << n << " shows more than one look";
    return shown;
  }
  int Count(const std::string& design) const {
    std::vector<std::string> names = DesignNames();
    return int(std::count(names.begin(), names.end(), design));
  }
  // The clock as a player's device sets it; the clock's per-second check sees it within a second.
  void At(const std::string& when) {
    ASSERT_TRUE(engine_->Service<LocalTime>().Override(when));
    RunFor(1.1);
  }
  // Starts the clock's record afresh at `when`, as a first run on that day would.
  void FirstRunAt(const std::string& when) {
    for (const char* key : {"SaveDataDate", "SaveDataTime", "SaveDataHour", "FirstTimer"}) Store().DeleteKey(key);
    ASSERT_TRUE(engine_->Service<LocalTime>().Override(when));
    level::Clock* clock = level::Clock::Instance(*engine_);
    ASSERT_NE(clock, nullptr);
    clock->DayCheck();
    RunFor(1.1);
  }
};

// The hub opens the screen by itself at the level start for a mission that reached today's target
// and whose completion was not yet shown.
TEST_F(DailyMissions, TheLevelStartOpensTheScreenForAMissionDoneButNotYetSeen) {
  struct Case {
    const char* what;
    Keys keys;
    bool missions;  // the missions panel opens
    bool reward;    // the daily reward opens instead
  } cases[] = {
      {"nothing done", {}, false, false},
      {"short at its target", {{"Length_MissionPanel01", 3}}, true, false},
      {"medium past its target", {{"Length_MissionPanel02", 9}}, true, false},
      {"long one short of it", {{"Length_MissionPanel03", 1}}, false, false},
      {"long at its target", {{"Length_MissionPanel03", 2}}, true, false},
      {"short done and already seen", {{"Length_MissionPanel01", 3}, {"Mission_Complete_Short", 1}}, false, false},
      {"second set: 3 is short of its target", {{"LengthOfMissions", 1}, {"Length_MissionPanel01", 3}}, false, false},
      {"second set at its target", {{"LengthOfMissions", 1}, {"Length_MissionPanel03", 5}}, true, false},
      // Both owed (a new day): the missions first; the reward waits for the next level start.
      {"the reward owed as well", {{"Length_MissionPanel01", 3}, {"Show_DailyReward", 1}}, true, false},
      {"only the reward owed", {{"Show_DailyReward", 1}}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Boot(c.keys);
    ASSERT_NE(Screen(), nullptr);
    // The cases are written against the shipped targets.
    ASSERT_EQ(Target(0), 3);
    ASSERT_EQ(Target(1), 2);
    ASSERT_EQ(Target(2), 2);
    ASSERT_EQ(Target(2, 1), 5);
    EXPECT_EQ(Shown(Hub()->PanelDailyMission), c.missions);
    EXPECT_EQ(Shown(Hub()->PanelDailyReward), c.reward);
    EXPECT_EQ(Shown(Hub()->PanelMainMenu), !c.missions && !c.reward);
    EXPECT_EQ(Store().GetInt("Show_DailyMission"), 0) << "cleared once shown, never left set";
    EXPECT_EQ(Store().GetInt("Show_DailyReward"), c.keys.count("Show_DailyReward") && !c.reward ? 1 : 0);
    TearDown();
  }
}

TEST_F(DailyMissions, AMissionInProgressShowsItsCountAgainstTodaysTargetAndPaysNothing) {
  for (bool ready : {true, false}) {
    SCOPED_TRACE(ready ? "skip video ready" : "no skip video");
    Boot({{"Length_MissionPanel02", 1}, {"Money", 50}}, ready);
    Mark();
    Open();
    MainDailyMissions& screen = *Screen();
    for (int n = 0; n < 3; ++n) EXPECT_EQ(LookShown(n), 0) << n;
    EXPECT_EQ(NameShown(1, 0), screen.NameMission_02[0]);
    EXPECT_EQ(PriceShown(1, 0), "+" + std::to_string(Price(1)));
    EXPECT_EQ(ProgressShown(1), "1/" + std::to_string(Target(1)));
    EXPECT_FLOAT_EQ(FillShown(1), 1.0f / float(Target(1)));
    EXPECT_EQ(ProgressShown(0), "0/" + std::to_string(Target(0)));
    EXPECT_FLOAT_EQ(FillShown(0), 0.0f);
    for (int n = 0; n < 3; ++n) {
      EXPECT_EQ(Shown(screen.AllButtonSkip[size_t(n)]), ready) << n;
      EXPECT_EQ(Count(std::string("Rewarded:SkipMission") + kWord[n] + ":Suggested:1"), 1) << n;
    }
    EXPECT_EQ(Count("Clicked:DailyMission"), 1);
    screen.ClaimMoney(1);
    EXPECT_EQ(Store().GetInt("Money"), 50);
    EXPECT_EQ(Store().GetInt(kClaimed[1]), 0);
    EXPECT_TRUE(Shown(screen.panelGift)) << "no mission car owned yet";
    EXPECT_EQ(screen.TextProgressValueGift->Content, "0/3");
    TearDown();
  }
}

TEST_F(DailyMissions, WithEveryMissionCarOwnedTheGiftAreaIsHiddenAndTheMissionsStillPay) {
  MainDailyMissions* opened =
      BootOpened({{"AllItemCars02", 1}, {"AllItemCars03", 1}, {"AllItemCars04", 1}, {"Length_MissionPanel02", 4}});
  ASSERT_NE(opened, nullptr) << "the level start opens the panel";
  MainDailyMissions& screen = *opened;
  EXPECT_FALSE(Shown(screen.panelGift));
  EXPECT_EQ(LookShown(1), 1);
  screen.ClaimMoney(1);
  EXPECT_EQ(Store().GetInt("Money"), Price(1));
}

// A mission whose counter goes on growing after it was completed, and a screen shown again and again
// on the same day: one completion event, one count toward the gift, one payment.
TEST_F(DailyMissions, AMissionCompletedTwiceInADayCountsAndPaysOnce) {
  MainDailyMissions* opened = BootOpened({{"Length_MissionPanel01", 3}, {"Money", 100}});
  ASSERT_NE(opened, nullptr) << "the level start opens the panel";
  MainDailyMissions& screen = *opened;
  EXPECT_EQ(LookShown(0), 1);
  EXPECT_EQ(NameShown(0, 1), screen.NameMission_01[0]);
  EXPECT_EQ(PriceShown(0, 1), "+" + std::to_string(Price(0)));
  EXPECT_TRUE(Shown(screen.AllButtonClaim[0]));
  EXPECT_FALSE(Shown(screen.AllDoneMission[0]));
  EXPECT_EQ(Store().GetInt("Mission_Complete_Short"), 1);
  EXPECT_EQ(Store().GetInt("Length_PanelGift"), 1);
  EXPECT_EQ(screen.TextProgressValueGift->Content, "1/3");

  // More prisoners freed later that day, and the screen opened again.
  Close();
  Store().SetInt("Length_MissionPanel01", 7);
  Open();
  EXPECT_EQ(LookShown(0), 1);
  EXPECT_EQ(Store().GetInt("Length_PanelGift"), 1);
  screen.ClaimMoney(0);
  screen.ClaimMoney(0);
  EXPECT_EQ(Store().GetInt("Money"), 100 + Price(0));
  EXPECT_EQ(Store().GetInt(kClaimed[0]), 1);
  EXPECT_FALSE(Shown(screen.AllButtonClaim[0]));
  EXPECT_TRUE(Shown(screen.AllDoneMission[0]));
  EXPECT_TRUE(Shown(screen.AllFilterMission[0]));

  Close();
  Store().SetInt("Length_MissionPanel01", 12);
  Open();
  screen.ClaimMoney(0);
  EXPECT_EQ(Store().GetInt("Money"), 100 + Price(0));
  EXPECT_TRUE(Shown(screen.AllDoneMission[0]));
  EXPECT_FALSE(Shown(screen.AllButtonClaim[0]));
  EXPECT_EQ(Store().GetInt("Length_PanelGift"), 1);
  // Counted over the whole test: since the boot, before any Mark.
  for (const char* event :
       {"DailyMission:Completed:Short", "DailyMission:Claimed:Short", "Clicked:DailyMission:Claimed:Short"})
    EXPECT_EQ(Count(event), 1) << event;
}

// The first claim on a panel bursts ten coins from the mission's row into the money logo; a second
// claim only counts the money up.
TEST_F(DailyMissions, TheFirstClaimBurstsCoinsAndEveryClaimCountsTheMoneyUp) {
  MainDailyMissions* opened =
      BootOpened({{"Length_MissionPanel01", 3}, {"Length_MissionPanel02", 2}, {"Money", 1000}, {"Vibrate", 1}});
  ASSERT_NE(opened, nullptr) << "the level start opens the panel";
  MainDailyMissions& screen = *opened;
  Mark();
  screen.ClaimMoney(0);
  EXPECT_EQ(screen.ListFX_Money.size(), 10u);
  for (const ObjectRef& coin : screen.ListFX_Money) {
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->Parent(), Screen()->AllPanel_01[0]->Parent()->Parent())
        << "the coins stay with the panel, above the rows";
  }
  RunFor(0.3);
  EXPECT_GT(std::stoi(screen.Money->Content), 1000);
  EXPECT_LT(std::stoi(screen.Money->Content), 1000 + Price(0));
  RunFor(3.0);
  EXPECT_EQ(screen.Money->Content, std::to_string(1000 + Price(0)));
  EXPECT_TRUE(screen.ListFX_Money.empty()) << "every coin reached the logo";
  std::vector<std::string> haptics = Haptics();
  EXPECT_EQ(std::count(haptics.begin(), haptics.end(), "Medium"), 1);
  EXPECT_EQ(std::count(haptics.begin(), haptics.end(), "Light"), 10);

  Mark();
  screen.ClaimMoney(1);
  EXPECT_TRUE(screen.ListFX_Money.empty()) << "no second burst on the same panel";
  EXPECT_TRUE(screen.CountMoney);
  RunFor(3.0);
  EXPECT_EQ(Store().GetInt("Money"), 1000 + Price(0) + Price(1));
  EXPECT_EQ(screen.Money->Content, std::to_string(1000 + Price(0) + Price(1)));
  EXPECT_TRUE(Haptics().empty());
}

TEST_F(DailyMissions, TheGiftCarIsEarnedByAllThreeMissionsAndTakenOnce) {
  MainDailyMissions* opened = BootOpened({{"Length_MissionPanel01", 3}, {"Length_MissionPanel02", 2}, {"Cars", 0}});
  ASSERT_NE(opened, nullptr) << "the level start opens the panel";
  MainDailyMissions& screen = *opened;
  EXPECT_EQ(screen.TextProgressValueGift->Content, "2/3");
  EXPECT_FLOAT_EQ(screen.ImageProgressGift->FillAmount, 2.0f / 3.0f);
  screen.ClaimGift();
  EXPECT_EQ(Store().GetInt("Mission_GiftClose"), 0) << "two missions do not earn it";
  EXPECT_EQ(Store().GetInt("Cars"), 0);

  // The long mission: two levels won.
  Close();
  Store().SetInt("Length_MissionPanel03", 2);
  Mark();
  Open();
  EXPECT_TRUE(Shown(screen.AllPanel_Gift[1]));
  EXPECT_FALSE(Shown(screen.AllPanel_Gift[0]));
  EXPECT_TRUE(Shown(screen.ButtonClaimGift));
  EXPECT_EQ(Count("DailyMission:BonusReward:Completed"), 1);
  EXPECT_EQ(Store().GetInt("Mission_Complete_Gift"), 1);
  ASSERT_TRUE(Shown(screen.AllGift[0]));
  EXPECT_FALSE(Shown(screen.AllGift[1]));
  const std::string car = screen.AllGift[0]->Name();

  screen.ClaimGift();
  EXPECT_EQ(Store().GetInt("Mission_GiftClose"), 1);
  EXPECT_EQ(Store().GetInt("Cars"), screen.LengthGift_Store[0]);
  EXPECT_EQ(Store().GetInt("AllItemCars" + car), 1);
  EXPECT_EQ(Store().GetInt("AllPurchaseCars00"), 1);
  EXPECT_FALSE(Shown(screen.ButtonClaimGift));
  EXPECT_TRUE(Shown(screen.ButtonDoneGift));
  EXPECT_TRUE(Shown(screen.FilterGift));

  // The player picks another car in the store; a second press of the gift gives nothing again.
  Store().SetInt("Cars", 0);
  screen.ClaimGift();
  EXPECT_EQ(Store().GetInt("Cars"), 0);
  Close();
  Open();
  EXPECT_TRUE(Shown(screen.ButtonDoneGift));
  EXPECT_FALSE(Shown(screen.ButtonClaimGift));
  for (const char* event : {"DailyMission:BonusReward:Claimed", "DailyMission:BonusReward:Completed"})
    EXPECT_EQ(Count(event), 1) << event;
}

TEST_F(DailyMissions, ASkipVideoCompletesTheMissionAtExactlyItsTarget) {
  struct Case {
    bool watched;
    int progress;  // after the video
  } cases[] = {{true, 2}, {false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.watched ? "watched" : "closed early");
    Boot({{"Length_MissionPanel02", 1}});
    Outside().Headless()->SetWatchedToTheEnd(c.watched);
    Open();
    MainDailyMissions& screen = *Screen();
    ASSERT_EQ(Target(1), 2);
    Mark();
    screen.Skip(1);
    Frame();
    EXPECT_EQ(Store().GetInt(kProgress[1]), c.progress);
    EXPECT_EQ(LookShown(1), c.watched ? 1 : 0);
    EXPECT_EQ(Shown(screen.AllButtonClaim[1]), c.watched);
    EXPECT_FALSE(screen.IsSkiped);
    EXPECT_FALSE(TimerAds::Instance(*engine_)->RewardedVideoAdClosed) << "the hand-over flag is consumed";
    EXPECT_EQ(Count("DailyMission:Completed:Medium"), c.watched ? 1 : 0);
    if (c.watched) {
      // A mission done needs no video: a second skip asks for none.
      Mark();
      screen.Skip(1);
      EXPECT_TRUE(TraceOf("ad").empty());
    }
    TearDown();
  }
}

// A new day, as the clock decides it: everything of the day goes, the gift moves to the next car, and
// the second mission set begins. A clock set backwards never starts one.
TEST_F(DailyMissions, TheClockSetsTheNewDayAndTheScreenWipesTheDay) {
  Boot({{"Length_MissionPanel01", 3},
        {"Length_MissionPanel02", 6},
        {"Mission_Panel01Close", 1},
        {"Length_PanelGift", 2},
        {"Mission_ClosedProgress01", 1},
        {"Mission_ClosedProgress02", 1},
        {"Mission_Complete_Short", 1},
        {"Mission_Complete_Medium", 1},
        {"Length_GiftMission", 2}});
  FirstRunAt("2026-03-10T10:00:00");
  MainDailyMissions& screen = *Screen();
  Close();

  At("2026-03-08T12:00:00");  // set back two days
  EXPECT_EQ(Store().GetInt("MissionDelete"), 0);
  Open();
  EXPECT_EQ(Store().GetInt(kProgress[1]), 6);
  EXPECT_EQ(LookShown(1), 1);
  Close();

  Mark();
  At("2026-03-11T11:00:00");
  EXPECT_EQ(Store().GetInt("MissionDelete"), 1);
  EXPECT_EQ(Store().GetInt("Show_DailyMission"), 1);
  Open();
  EXPECT_EQ(Store().GetInt("MissionDelete"), 0);
  for (const char* key : {"Length_MissionPanel01", "Length_MissionPanel02", "Length_MissionPanel03",
                          "Mission_Panel01Close", "Length_PanelGift", "Mission_ClosedProgress01",
                          "Mission_Complete_Short", "Mission_Complete_Medium", "Mission_GiftClose"})
    EXPECT_FALSE(Store().HasKey(key)) << key;
  EXPECT_EQ(Store().GetInt("LengthOfMissions"), 1);
  EXPECT_EQ(Store().GetInt("Length_GiftMission"), 0) << "from the last car back to the first";
  EXPECT_TRUE(Shown(screen.AllGift[0]));
  EXPECT_FALSE(Shown(screen.AllGift[2]));
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(LookShown(n), 0) << n;
    EXPECT_EQ(ProgressShown(n), "0/" + std::to_string(Target(n, 1))) << n;
    EXPECT_EQ(Count(std::string("DailyMission:Reset:") + kWord[n]), 1) << n;
  }
  EXPECT_EQ(NameShown(2, 0), screen.NameMission_03[1]);
  EXPECT_EQ(PriceShown(2, 0), "+" + std::to_string(Price(2, 1)));
  EXPECT_EQ(Count("DailyMission:BonusReward:Reset"), 1);
  EXPECT_EQ(screen.TextProgressValueGift->Content, "0/3");
}

// Days that pass while the panel stays closed are one reset when it opens: the gift moves on by one
// car, not by one per day.
TEST_F(DailyMissions, SeveralDaysUnseenAreOneReset) {
  Boot({{"Length_GiftMission", 0}, {"Length_MissionPanel02", 1}});
  FirstRunAt("2026-04-03T08:10:00");
  At("2026-04-04T09:00:00");
  Store().SetInt("Length_MissionPanel02", 4);  // played on after the first change
  At("2026-04-06T10:00:00");
  EXPECT_EQ(Store().GetInt("MissionDelete"), 1);
  Mark();
  Open();
  EXPECT_EQ(Store().GetInt("Length_GiftMission"), 1);
  EXPECT_FALSE(Store().HasKey("Length_MissionPanel02"));
  EXPECT_EQ(Count("DailyMission:Reset:Medium"), 1);
  EXPECT_EQ(ProgressShown(1), "0/" + std::to_string(Target(1, 1)));
}

// The day can change while the screen is up: the next frame wipes it and redraws the rows.
TEST_F(DailyMissions, ADayChangeWhileTheScreenIsOpenRedrawsIt) {
  Boot({{"Length_MissionPanel03", 2}, {"Length_GiftMission", 0}});
  FirstRunAt("2026-06-01T09:30:00");
  RunFor(1.6);
  MainDailyMissions& screen = *Screen();
  ASSERT_TRUE(Shown(Hub()->PanelDailyMission));
  EXPECT_EQ(LookShown(2), 1);
  At("2026-06-02T10:15:00");
  RunFor(1.6);
  EXPECT_EQ(LookShown(2), 0);
  EXPECT_EQ(ProgressShown(2), "0/" + std::to_string(Target(2, 1)));
  EXPECT_EQ(Store().GetInt("Length_GiftMission"), 1);
  EXPECT_TRUE(Shown(screen.AllGift[1]));
  EXPECT_FALSE(Shown(screen.AllGift[0]));
  // Counted since the boot: each row was refreshed once before and once after the change.
  EXPECT_EQ(Count("DailyMission:Completed:Long"), 1);
  EXPECT_EQ(Count("Rewarded:SkipMissionLong:Suggested:1"), 1);
}

TEST_F(DailyMissions, TheCountdownShowsTheClocksHoursMinutesAndSeconds) {
  Boot({});
  FirstRunAt("2026-03-10T14:30:05");
  Open();
  level::Clock& clock = *level::Clock::Instance(*engine_);
  auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  EXPECT_EQ(Screen()->Timer->Content,
            "刷新倒计时:  " + two(clock.CurrentHour) + ":" + two(clock.CurrentMinute) + ":" + two(clock.CurrentSecond));
  // First day, reset hour 14: the countdown runs to 14:00 tomorrow.
  EXPECT_EQ(clock.CurrentHour, 23);
  EXPECT_EQ(clock.CurrentMinute, 29);
}

TEST_F(DailyMissions, AReachLevelMissionShowsOnlyItsTarget) {
  Boot({{"Length_MissionPanel03", 0}});
  MainDailyMissions& screen = *Screen();
  screen.NameMission_03[0] = "REACH LEVEL";
  Open();
  EXPECT_EQ(Shown(screen.AllPanel_03[2]), true);
  EXPECT_EQ(NameShown(2, 2), "REACH LEVEL " + std::to_string(Target(2)));
  EXPECT_EQ(PriceShown(2, 2), "+" + std::to_string(Price(2)));
}

TEST_F(DailyMissions, LeavingBeforePlayStartsTheLevelAgainAndDuringPlayOnlyClosesThePanel) {
  for (bool playing : {false, true}) {
    SCOPED_TRACE(playing ? "during play" : "before play");
    Boot({{"Money", 40}});
    Open();
    Hub()->StartGame = playing;
    Store().SetInt("Money", 90);
    Mark();
    Screen()->Exit();
    Frame();
    EXPECT_EQ(DesignNames(), std::vector<std::string>{"Clicked:Exit DailyMission"});
    if (playing) {
      EXPECT_TRUE(Scenes().empty());
      EXPECT_FALSE(Shown(Hub()->PanelDailyMission));
      EXPECT_EQ(Hub()->Money->Content, "90");
    } else {
      EXPECT_EQ(Scenes(), std::vector<std::string>{"World 1"});
    }
    TearDown();
  }
}

}  // namespace
}  // namespace shackle::hubtest
