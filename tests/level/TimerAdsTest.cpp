// Ad pacing: the remote values and their defaults, the interstitial rules in order, the two cool-downs
// on the game's clock, the notification sinks, and the run-long instance.
#include <algorithm>

#include "StartupFixture.h"
#include "level/DVR.h"
#include "level/TimerAds.h"

namespace shackle::startuptest {
namespace {

// Checks the remote values DVR reads and the decisions TimerAds bases on them. A test boots, sets
// remote values and store counters, adds the component, and then asks ManageInterstitial or sends
// mediation notifications. Remote values have to be set before DVR is first read, as later changes
// are ignored for that engine's run. Results are read from the component's flags and from the
// trace, where Interstitials counts the show calls and DesignNames lists the events.
class TimerAdsTest : public StartupTest {
 protected:
  // The engine owns the component, so the returned reference is good only until TearDown or the
  // next Boot.
  TimerAds& MakeTimerAds() {
    SceneObject& object = engine_->CreateObject("TimerAds");
    return object.AddComponent<TimerAds>();
  }
  // Counts over the whole trace file, so the number starts again from 0 only with a new Boot.
  int Interstitials() const {
    std::vector<std::string> ops = AdOps();
    return int(std::count(ops.begin(), ops.end(), "PelioVorla ShowInsterstitial"));
  }
};

TEST_F(TimerAdsTest, RemoteValuesDefaultAndAreReadOncePerRun) {
  Boot();
  PelioVorla& remote = Outside().Mediation();
  remote.SetRemoteValue("I_ADS_IS_MIN_LEVEL", int64_t(7));
  remote.SetRemoteValue("B_ADS_IS_BEFORE_LEVEL_REWARDS", true);
  remote.SetRemoteValue("F_ADS_IS_FREQUENCY_SECONDS", 4.5);
  remote.SetRemoteValue("B_SKIP_LEVEL_REVIVE", int64_t(1));  // wrong type: the default stays
  // 0x100000003 is 4294967296 + 3, so keeping the low 32 bits leaves the 3 expected below.
  remote.SetRemoteValue("I_ADS_IS_FREQUENCY_LEVELS", int64_t(0x100000003));  // compared by its low 32 bits
  const DVR& dvr = DVR::Get(*engine_);
  EXPECT_EQ(dvr.MinLevel(), 7);
  EXPECT_TRUE(dvr.ADS_IS_BEFORE_LEVEL_REWARDS);
  EXPECT_FLOAT_EQ(dvr.InterstitialCooldown(), 4.5f);
  EXPECT_FALSE(dvr.SKIP_LEVEL_REVIVE);
  EXPECT_EQ(dvr.FrequencyLevels(), 3);
  // Untouched keys keep their defaults.
  EXPECT_EQ(dvr.BossesSequence(), 6);
  EXPECT_FALSE(dvr.META_SUPERPOWER);
  EXPECT_FALSE(dvr.META_GATCH_SKINS);
  EXPECT_FLOAT_EQ(dvr.RewardVideoCooldown(), 25.0f);
  // Fixed for the run once read.
  remote.SetRemoteValue("I_ADS_IS_MIN_LEVEL", int64_t(1));
  EXPECT_EQ(DVR::Get(*engine_).MinLevel(), 7);
}

TEST_F(TimerAdsTest, InterstitialRulesInOrder) {
  struct Case {
    const char* what;
    int progressLevel, frequencyCounter;
    bool available, interstitialCooldown, rewardCooldown, beforeRewards, escape;
    bool shown;
  } cases[] = {
      {"level 2 is below the minimum (2 - 1 < 2)", 2, 1, true, false, false, false, false, false},
      {"level 3 passes", 3, 1, true, false, false, false, false, true},
      {"nothing available", 3, 1, false, false, false, false, false, false},
      {"interstitial cool-down", 3, 1, true, true, false, false, false, false},
      {"rewarded cool-down", 3, 1, true, false, true, false, false, false},
      {"counter 0 (every level with the defaults)", 3, 0, true, false, false, false, false, false},
      {"counter 2", 3, 2, true, false, false, false, false, false},
      {"before-rewards flag suppresses the others", 3, 1, true, false, false, true, false, false},
      {"before-rewards flag lets the run to the car through", 3, 1, true, false, false, true, true, true},
      {"escape without the flag", 3, 1, true, false, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new engine for each case, because remote values are fixed once read and a running
    // cool-down or an earlier show call would spill into the next case.
    Boot();
    Outside().Mediation().SetRemoteValue("B_ADS_IS_BEFORE_LEVEL_REWARDS", c.beforeRewards);
    Outside().Readiness().SetAllReady(c.available);
    // The rule takes one off the progress level: 3 gives 2, which meets the default minimum of 2,
    // while 2 gives 1 and is refused.
    Store().SetInt("ProgressLevel", c.progressLevel);
    // Of the counters tried with the default frequency, 1 lets the ad through, and 0 and 2 hold it
    // back.
    Store().SetInt("Ads_Frequency_Levels", c.frequencyCounter);
    TimerAds& ads = MakeTimerAds();
    // A marker value, to show that a refused request leaves the placement as it was.
    ads.AdPlacement = "before";
    // No frame runs between starting a cool-down and asking for the ad, so it has to take effect
    // at once.
    if (c.interstitialCooldown) ads.StartTimerInterstitial();
    if (c.rewardCooldown) ads.StartTimerRewardVideo();
    EXPECT_EQ(ads.ManageInterstitial("NoThanks Revive", c.escape), c.shown);
    EXPECT_EQ(ads.AdPlacement, c.shown ? "NoThanks Revive" : "before");
    // The return value alone would not show that the service was asked, so the show calls in the
    // trace are counted as well.
    EXPECT_EQ(Interstitials(), c.shown ? 1 : 0);
    // Closes the engine and the trace before the next Boot empties the folder they use.
    TearDown();
  }
}

TEST_F(TimerAdsTest, CooldownsClearAfterTheirRemoteSecondsAndDoNotRestart) {
  Boot();
  Outside().Mediation().SetRemoteValue("F_ADS_IS_FREQUENCY_SECONDS", 3.0);
  Outside().Mediation().SetRemoteValue("F_ADS_RV_TO_IS_COOLDOWN", 5.0);
  // Progress level 10 and counter 1 satisfy the level rules, so only a cool-down can refuse the
  // requests below.
  Store().SetInt("ProgressLevel", 10);
  Store().SetInt("Ads_Frequency_Levels", 1);
  TimerAds& ads = MakeTimerAds();
  ads.StartTimerInterstitial();
  ads.StartTimerRewardVideo();
  RunFor(2.0);
  ads.StartTimerInterstitial();  // already running: does not extend it
  RunFor(0.9);
  // 2.9 seconds have passed, just short of the 3 set above.
  EXPECT_TRUE(ads.StopAds_Interstitial);
  EXPECT_FALSE(ads.ManageInterstitial("x", false));
  RunFor(0.2);
  // At 3.1 seconds the interstitial cool-down is over. Had the second start at 2.0 counted, it
  // would have run until 5.0.
  EXPECT_FALSE(ads.StopAds_Interstitial);
  EXPECT_TRUE(ads.StopAds_RewardVideo);
  EXPECT_FALSE(ads.ManageInterstitial("x", false)) << "the rewarded cool-down still runs";
  RunFor(2.0);
  // At 5.1 seconds the rewarded cool-down of 5 is over too, and the same request now succeeds.
  EXPECT_FALSE(ads.StopAds_RewardVideo);
  EXPECT_TRUE(ads.ManageInterstitial("x", false));
}

TEST_F(TimerAdsTest, CooldownRunsWhileTheGameIsPaused) {
  Boot();
  TimerAds& ads = MakeTimerAds();
  ads.StartTimerInterstitial();
  engine_->SetTimeScale(0.0f);
  // No remote value is set, so the default length applies and has to be over within 25.1 seconds.
  // RunFor counts unscaled time, which goes on while the time scale is 0.
  RunFor(25.1);
  EXPECT_FALSE(ads.StopAds_Interstitial);
}

TEST_F(TimerAdsTest, NotificationsBecomeDesignEventsWithPlacementAndLevel) {
  Boot();
  Outside().GetAnalytics().Initialize();  // as the start-up does before any ad can show
  TimerAds& ads = MakeTimerAds();
  // The colon in the placement passes into the event name unchanged, so a rewarded event here has
  // five parts.
  ads.AdPlacement = "ExtraStartBonus:2";
  ads.LevelID = 12;
  // Rewarded events carry placement and level, interstitial ones only the level, and banner ones
  // neither. The last two rows are unknown names that begin like known ones, so matching on the
  // prefix alone would fail.
  struct Case {
    const char* notification;
    const char* event;  // empty: nothing is sent
  } cases[] = {
      {"RewardedOpened", "Rewarded:ExtraStartBonus:2:Opened:12"},
      {"RewardedTaken", "Rewarded:ExtraStartBonus:2:Taken:12"},
      {"RewardedFailed", "Rewarded:ExtraStartBonus:2:Failed:12"},
      {"RewardedTriggered", "Rewarded:ExtraStartBonus:2:Triggered:12"},
      {"RewardedClosed", "Rewarded:ExtraStartBonus:2:Closed:12"},
      {"InterstitialReady", "Interstitials:Ready:12"},
      {"InterstitialLoadFailed", "Interstitials:LoadFailed:12"},
      {"InterstitialShowSucceeded", "Interstitials:ShowSucceeded:12"},
      {"InterstitialShowFailed", "Interstitials:ShowFailed:12"},
      {"InterstitialClosed", "Interstitials:Closed:12"},
      {"InterstitialClicked", "Interstitials:Clicked:12"},
      {"BannerLoaded", "Banner:Loaded"},
      {"BannerCollapsed", "Banner:Collapsed"},
      {"BannerExpanded", "Banner:Expanded"},
      {"BannerClicked", "Banner:Clicked"},
      {"BannerLoadFailed", "Banner:LoadFailed"},
      {"RewardedSomething", ""},
      {"BannerShown", ""},
  };
  // A later duplicate must neither report twice nor replace the run's instance.
  SceneObject& duplicate = engine_->CreateObject("TimerAds");
  TimerAds& second = duplicate.AddComponent<TimerAds>();
  EXPECT_EQ(TimerAds::Instance(*engine_), &ads);
  EXPECT_NE(TimerAds::Instance(*engine_), &second);
  // A frame passes so that the duplicate has had its chance to subscribe before the notifications
  // are sent.
  RunFor(kFrame);
  for (const Case& c : cases) {
    // The trace keeps growing, so each notification is judged by how many events it adds: exactly
    // one, or none for an unknown name. Two would mean that the duplicate reports as well.
    size_t before = DesignNames().size();
    Outside().Mediation().Notify(c.notification);
    std::vector<std::string> names = DesignNames();
    if (*c.event) {
      ASSERT_EQ(names.size(), before + 1) << c.notification;
      EXPECT_EQ(names.back(), c.event);
    } else {
      EXPECT_EQ(names.size(), before) << c.notification;
    }
  }
  // Closing notifications started the cool-downs.
  EXPECT_TRUE(ads.StopAds_RewardVideo);
  EXPECT_TRUE(ads.StopAds_Interstitial);
}

}  // namespace
}  // namespace shackle::startuptest
