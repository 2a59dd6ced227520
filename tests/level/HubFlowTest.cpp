// The level hub in a running game: what a win advances, which panel follows it, the loss with and
// without a revive offer, the revive countdown, the menu guards, the haptic table and what the level
// opens with.
#include <gtest/gtest.h>

#include <array>
#include <ostream>

#include "CaseNames.h"
#include "HubFixture.h"
#include "enemies/Bricks.h"
#include "enemies/ExplosionForce.h"
#include "enemies/Prison.h"
#include "level/ReviveCountdown.h"
#include "level/faces/MissionTargets.h"
#include "level/faces/OfficerDuty.h"
#include "level/TimerAds.h"
#include "platform/nav/NavService.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/CharacterRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "player/Bomb.h"
#include "player/Character.h"
#include "player/Vehicle.h"

namespace shackle::hubtest {
namespace {

// Gives a placeholder for a missing object or a missing label, so a failed comparison prints what
// was absent instead of crashing on a null pointer.
std::string TextOf(const ObjectRef& object) {
  if (!object) return "<none>";
  auto* text = object->GetComponentInChildren<Text>(true);
  return text ? text->GetText() : "<no text>";
}

// An officer that is on the prisoner's trail while `Pursuing` is set.
class TrailOfficer : public Component, public OfficerDuty {
 public:
  bool Pursuing = false;
  // Set by a test to play a knocked-out officer; the hub is expected to leave such an officer out
  // of the reset after a revive.
  bool Out = false;
  ObjectRef Target;
  // Call counts rather than flags, so a test can tell one call from two, for example one alert per
  // blown wall.
  int Patrols = 0, Resets = 0, Alerts = 0;
  bool IsPursuing() const override { return Pursuing; }
  bool IsOutOfAction() const override { return Out; }
  void BeginPatrol(const ObjectRef& prisoner) override {
    Target = prisoner;
    ++Patrols;
  }
  // Changes the target without counting, so Patrols stays the number of BeginPatrol calls.
  void TakeTarget(const ObjectRef& prisoner) override { Target = prisoner; }
  void ResetAfterRevive() override { ++Resets; }
  void Alert() override { ++Alerts; }
};

// ---- Win -----------------------------------------------------------------------------------------

struct CounterCase {
  const char* name;
  // Written over the defaults that Boot sets, so a row without "World" or "ProgressLevel" starts
  // with 1 in both.
  Keys before;
  // Just the keys listed here are compared; a row says nothing about other counters that the win
  // may move.
  Keys after;
};

// Names the case in failure messages.
void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.name; }

class WinCounters : public HubTest, public ::testing::WithParamInterface<CounterCase> {};

// Reads the store right after YouWin without running a frame, so a row can hold only what the call
// itself writes. Counters that move later with the panel, such as "ProgressCastle", are tested
// separately below.
TEST_P(WinCounters, AdvanceAsTheTableSays) {
  const CounterCase& c = GetParam();
  Boot(c.before);
  Hub()->YouWin();
  for (const auto& [key, value] : c.after) EXPECT_EQ(Store().GetInt(key), value) << c.name << ": " << key;
}

// In the first rows LengthDataPolice is 6 * (World - 1) + Level: world 3, level 2 gives 14. After
// world 8 the game resumes in world 2 with LengthDataPolice at 0, not 6, while ProgressLevel runs
// on to 49. BossFight and "Button Coins" wrap from 5 to 0, whereas "New" stops at 5.
// ChooseEquipment 5 becomes 6 and restarts at 1 on the way to level 7, but stays 6 on the way to
// level 10. A restart also clears the equipment keys.
INSTANTIATE_TEST_SUITE_P(
    Table, WinCounters,
    ::testing::Values(
        CounterCase{"mid-world",
                    {{"World", 3}, {"Level", 2}, {"LengthDataPolice", 14}, {"ProgressLevel", 15}},
                    {{"World", 3}, {"Level", 3}, {"LengthDataPolice", 15}, {"ProgressLevel", 16}}},
        CounterCase{"last layout moves to the next world",
                    {{"World", 3}, {"Level", 5}, {"LengthDataPolice", 17}, {"ProgressLevel", 18}},
                    {{"World", 4}, {"Level", 0}, {"LengthDataPolice", 18}, {"ProgressLevel", 19}}},
        CounterCase{"world 8 layout 5 goes back to world 2 and the table's start",
                    {{"World", 8}, {"Level", 5}, {"LengthDataPolice", 47}, {"ProgressLevel", 48}, {"ShowReview", 9}},
                    {{"World", 2}, {"Level", 0}, {"LengthDataPolice", 0}, {"ProgressLevel", 49}, {"ShowReview", 1}}},
        CounterCase{"a rated game keeps its review count",
                    {{"World", 8}, {"Level", 5}, {"ShowReview", 9}, {"CloseReview", 1}},
                    {{"World", 2}, {"ShowReview", 9}}},
        CounterCase{"cycling counters wrap",
                    {{"BossFight", 5}, {"Button Coins", 5}, {"New", 5}, {"BonusShop", 2}},
                    {{"BossFight", 0}, {"Button Coins", 0}, {"New", 5}, {"BonusShop", 3}}},
        CounterCase{"cycling counters count up",
                    {{"BossFight", 2}, {"Button Coins", 1}, {"New", 3}, {"ShowReview", 0}},
                    {{"BossFight", 3}, {"Button Coins", 2}, {"New", 4}, {"ShowReview", 1}}},
        CounterCase{"equipment cycle restarts before level 7 above 5",
                    {{"ProgressLevel", 6}, {"ChooseEquipment", 5}, {"TWO BALLS", 1}, {"SHURIKEN", 1}},
                    {{"ProgressLevel", 7}, {"ChooseEquipment", 1}, {"TWO BALLS", 0}, {"SHURIKEN", 0}}},
        CounterCase{"equipment cycle elsewhere restarts only above 6",
                    {{"ProgressLevel", 9}, {"ChooseEquipment", 5}, {"LONG ROPE", 1}},
                    {{"ProgressLevel", 10}, {"ChooseEquipment", 6}, {"LONG ROPE", 1}}},
        CounterCase{"equipment cycle elsewhere above 6",
                    {{"ProgressLevel", 9}, {"ChooseEquipment", 6}, {"LONG ROPE", 1}},
                    {{"ChooseEquipment", 1}, {"LONG ROPE", 0}}},
        CounterCase{"the level-count mission counts while it is today's",
                    {{"LengthOfMissions", 0}, {"Length_MissionPanel03", 2}, {"ChooseEquipment_Closed", 1}},
                    {{"Length_MissionPanel03", 3}, {"ChooseEquipment_Closed", 0}, {"LevelReached", 0},
                     {"Ads_Frequency_Levels", 1}}},
        CounterCase{"not on the barrel mission day",
                    {{"LengthOfMissions", 1}, {"Length_MissionPanel03", 2}},
                    {{"Length_MissionPanel03", 2}}}),
                         ::shackle::testing::PrintedName{});

// The second call must be ignored as a whole: counters move one step, and the trace holds one
// completion and one finished level.
TEST_F(HubTest, ASecondWinChangesNothing) {
  Boot({{"ProgressLevel", 3}, {"Level", 2}, {"LengthDataPolice", 2}});
  Hub()->YouWin();
  Hub()->YouWin();
  EXPECT_EQ(Store().GetInt("ProgressLevel"), 4);
  EXPECT_EQ(Store().GetInt("Level"), 3);
  RunFor(2.2);
  // The messages carry the level just played, 3, although ProgressLevel is already 4 by then.
  std::vector<std::string> expected = {"Start Level3", "Complete Level3"};
  EXPECT_EQ(Progressions(), expected);
  std::vector<std::string> stats = {"FinishLevel L_3"};
  EXPECT_EQ(Stats(), stats);
}

// "FirstLoading" at 0 makes this the tutorial. The other counters are given values first, so an
// ordinary win's step, such as BossFight going from 2 to 3, would show.
TEST_F(HubTest, TheTutorialWinSetsOnlyFirstLoading) {
  Boot({{"FirstLoading", 0}, {"ProgressLevel", 1}, {"BossFight", 2}});
  ASSERT_TRUE(Hub()->SceneGuide);
  Hub()->YouWin();
  RunFor(2.2);
  EXPECT_EQ(Store().GetInt("FirstLoading"), 1);
  EXPECT_EQ(Store().GetInt("ProgressLevel"), 1);
  EXPECT_EQ(Store().GetInt("BossFight"), 2);
  EXPECT_EQ(Store().GetInt("ProgressCastle"), 0);
  EXPECT_TRUE(Shown(Hub()->LevelComplete));
  // Only the way on: no coins video in the tutorial, whatever the ad service holds.
  ASSERT_EQ(Hub()->AllButtonLevelComplete.size(), 3u);
  EXPECT_TRUE(Shown(Hub()->AllButtonLevelComplete[0]));
  EXPECT_FALSE(Shown(Hub()->AllButtonLevelComplete[1]));
  EXPECT_FALSE(Shown(Hub()->AllButtonLevelComplete[2]));
  EXPECT_TRUE(Stats().empty());
  std::vector<std::string> expected = {"Start Tutorial Level", "Complete Tutorial Level"};
  EXPECT_EQ(Progressions(), expected);
}

TEST_F(HubTest, TheTutorialStartsOnATapWhileItsMenuIsUp) {
  Boot({{"FirstLoading", 0}});
  MainGame& hub = *Hub();
  ASSERT_TRUE(hub.SceneGuide);
  ASSERT_TRUE(Shown(hub.PanelMainMenu));
  RunFor(0.5);
  EXPECT_FALSE(hub.StartGame) << "nothing starts the tutorial but a tap";
  // The press is held for a few frames and then released, as a real tap would be; the half second
  // before it shows that time alone does not start the level.
  engine_->Service<Input>().SetPointer({540, 960}, true);
  RunFor(0.05);
  engine_->Service<Input>().SetPointer({540, 960}, false);
  RunFor(0.05);
  EXPECT_TRUE(hub.StartGame);
  EXPECT_FALSE(Shown(hub.PanelMainMenu));
  EXPECT_TRUE(Stats().empty()) << "the tutorial records no channel level";
}

// Runs the same win with and without an ad. Entry 0 of the buttons is the plain way on and gives
// place to entries 1 and 2 when a video can be offered.
TEST_F(HubTest, TheWinPanelComesAfterTwoSecondsWithTheCoinsOfferWhenItsAdIsReady) {
  for (bool ready : {true, false}) {
    Boot({{"ProgressLevel", 3}}, ready);
    Hub()->YouWin();
    // 1.9 s and then 0.2 s more bracket the two-second delay, so a panel that is early or late
    // fails.
    RunFor(1.9);
    EXPECT_FALSE(Shown(Hub()->LevelComplete));
    RunFor(0.2);
    MainGame& hub = *Hub();
    EXPECT_TRUE(Shown(hub.LevelComplete));
    ASSERT_EQ(hub.AllButtonLevelComplete.size(), 3u);
    EXPECT_EQ(Shown(hub.AllButtonLevelComplete[0]), !ready) << "ready " << ready;
    EXPECT_EQ(Shown(hub.AllButtonLevelComplete[1]), ready) << "ready " << ready;
    EXPECT_EQ(Shown(hub.AllButtonLevelComplete[2]), ready) << "ready " << ready;
    // Ends this round's engine and store so no key carries over into the next Boot. The test
    // framework calls TearDown once more after the body, which then finds null pointers and an
    // already removed folder.
    TearDown();
  }
}

TEST_F(HubTest, OnlyTheReachedStationOfTheCastleBarIsAnimated) {
  struct Case {
    int castle;
    int lit;  // -1: none
  };
  // The four stations belong to the saved values 0, 2, 3 and 5. The values 1 and 4 lie between
  // stations and 7 lies past the last, so nothing is lit for them.
  for (Case c : {Case{0, 0}, Case{1, -1}, Case{2, 1}, Case{3, 2}, Case{4, -1}, Case{5, 3}, Case{7, -1}}) {
    Boot({{"ProgressCastle", c.castle}});
    const std::vector<ObjectRef>& stations = Hub()->AllIconStation;
    ASSERT_EQ(stations.size(), 4u);
    std::vector<Quaternion> before;
    for (const ObjectRef& station : stations) {
      ASSERT_TRUE(station);
      auto* animation = station->GetComponent<Animator>();
      ASSERT_NE(animation, nullptr) << station->Name();
      // Taken before time passes, as the reference for telling a turning icon from a still one.
      before.push_back(station->LocalRotation());
    }
    RunFor(0.4);
    for (int i = 0; i < 4; ++i) {
      const bool lit = i == c.lit;
      // The flag alone would also pass for an enabled animation that moves nothing, so the
      // rotation is compared as well.
      EXPECT_EQ(stations[i]->GetComponent<Animator>()->Enabled(), lit) << "castle " << c.castle << " station " << i;
      // The icon visibly turns while its animation runs and stands still otherwise.
      EXPECT_EQ(Angle(before[i], stations[i]->LocalRotation()) > 1.0f, lit) << "castle " << c.castle << " station " << i;
    }
    TearDown();
  }
}

// The bar's fill comes from a fixed value per station, not an even split: station 3 shows 0.63 and
// station 4 shows 0.812. Station 5 is the full bar, and the win after it starts again at 0.
TEST_F(HubTest, TheCastleBarFollowsTheSavedStationAndAdvancesAfterTheWin) {
  struct Case {
    int castle;
    float fill;
    int after;
  };
  for (Case c : {Case{0, 0.087f, 1}, Case{1, 0.265f, 2}, Case{3, 0.63f, 4}, Case{4, 0.812f, 5}, Case{5, 1.0f, 0}}) {
    Boot({{"ProgressCastle", c.castle}});
    ASSERT_TRUE(Hub()->ProgressCastle);
    EXPECT_FLOAT_EQ(Hub()->ProgressCastle->FillAmount, c.fill) << "castle " << c.castle;
    Hub()->YouWin();
    EXPECT_EQ(Store().GetInt("ProgressCastle"), c.castle) << "the bar moves with the panel, not at the win";
    RunFor(2.1);
    // By 2.1 s the panel has come up and the saved station has moved on by one; from 5 it wraps to
    // 0.
    EXPECT_EQ(Store().GetInt("ProgressCastle"), c.after) << "castle " << c.castle;
    TearDown();
  }
}

// The win raises the counter from 5 to 6, and at 6 the bonus shop takes the place of the
// level-complete panel. The counter goes back to 0 when the shop is shown, not at the win, which
// is why it is read twice.
TEST_F(HubTest, TheBonusShopTakesTheSixthWin) {
  Boot({{"ProgressLevel", 7}, {"BonusShop", 5}});
  Hub()->YouWin();
  EXPECT_EQ(Store().GetInt("BonusShop"), 6);
  RunFor(2.1);
  EXPECT_TRUE(Shown(Hub()->PanelBonusShop));
  EXPECT_FALSE(Shown(Hub()->LevelComplete));
  EXPECT_EQ(Store().GetInt("BonusShop"), 0);
  auto names = DesignNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "Rewarded:BonusCurrencyShop:Suggested:7"), names.end());
}

// The win makes the counter 5, one short of the shop, so the ordinary panel appears, the counter
// is kept and no shop offer is recorded.
TEST_F(HubTest, FewerWinsShowTheLevelCompletePanel) {
  Boot({{"ProgressLevel", 7}, {"BonusShop", 4}});
  Hub()->YouWin();
  RunFor(2.1);
  EXPECT_FALSE(Shown(Hub()->PanelBonusShop));
  EXPECT_TRUE(Shown(Hub()->LevelComplete));
  EXPECT_EQ(Store().GetInt("BonusShop"), 5);
  // Searches for part of the name, so a shop message for any level number would be caught.
  for (const std::string& name : DesignNames()) EXPECT_EQ(name.find("BonusCurrencyShop"), std::string::npos);
}

// The win raises BossFight from 4 to 5, which is what brings up the announcement. Without a ready
// ad the plain button is the one on show, and that is the button whose text is read.
TEST_F(HubTest, TheFifthWinOfTheCycleAnnouncesTheBoss) {
  Boot({{"ProgressLevel", 5}, {"BossFight", 4}}, /*ready=*/false);
  Hub()->YouWin();
  RunFor(2.1);
  MainGame& hub = *Hub();
  EXPECT_TRUE(Shown(hub.LevelToBoss));
  EXPECT_FALSE(Shown(hub.LevelComplete));
  EXPECT_FALSE(Shown(hub.PanelMissionComplete));
  EXPECT_TRUE(Shown(hub.AllButtonLevelComplete[0]));
  EXPECT_EQ(TextOf(hub.AllButtonLevelComplete[0]), "Boss Fight");
  ASSERT_TRUE(hub.Icon_BossFighter && hub.Point_BossFighter);
  // Icon and slot share a parent, so both are placed in the same panel.
  EXPECT_EQ(hub.Icon_BossFighter->Object().Parent(), hub.Point_BossFighter->Parent());
  // The icon flies to its slot at 2000 units a second and then rests there.
  RunFor(2.0);
  EXPECT_FALSE(hub.BossFighter);
  // Exact equality holds only if the last step ends on the slot instead of passing it or stopping
  // short.
  EXPECT_EQ(hub.Icon_BossFighter->Object().Position(), hub.Point_BossFighter->Position());
}

TEST_F(HubTest, NoBossAnnouncementBeforeTheFifthWinOrWithAGiftDue) {
  // Two near misses: 3 becomes 4 and falls one win short, while 4 does reach 5 but
  // ProgressGiftClothes at 3 means a gift is due, which goes first.
  for (const Keys& keys : {Keys{{"BossFight", 3}}, Keys{{"BossFight", 4}, {"ProgressGiftClothes", 3}}}) {
    Boot(keys, false);
    Hub()->YouWin();
    RunFor(2.1);
    EXPECT_TRUE(Shown(Hub()->LevelComplete));
    EXPECT_FALSE(Shown(Hub()->LevelToBoss));
    EXPECT_NE(TextOf(Hub()->AllButtonLevelComplete[0]), "Boss Fight");
    TearDown();
  }
}

// Level 5 is the last of world 2, so the win has already saved world 3 and NextLevel loads that
// one. It pays 100, taking 40 to 140.
TEST_F(HubTest, NextLevelPaysAndLoadsTheSavedWorld) {
  Boot({{"World", 2}, {"Level", 5}, {"LengthDataPolice", 11}, {"Money", 40}});
  Hub()->YouWin();
  RunFor(2.1);
  // Set after the win panel has come up, so the scenes, clicks and ads read below belong to
  // NextLevel and not to the start-up.
  Mark();
  Hub()->NextLevel();
  RunFor(0.1);
  EXPECT_EQ(Store().GetInt("Money"), 140);
  std::vector<std::string> scenes = {"World 3"};
  EXPECT_EQ(Scenes(), scenes);
  std::vector<std::string> names = {"Clicked:Next Level"};
  auto sent = DesignNames();
  EXPECT_NE(std::find(sent.begin(), sent.end(), names[0]), sent.end());
  ASSERT_FALSE(TraceOf("ad").empty());
  EXPECT_EQ(TraceOf("ad")[0]["placement"], "level_win");
}

// The same call is made twice, first without and then with a ready ad. Only the second pays,
// taking 10 to 310.
TEST_F(HubTest, FreeCoinsPaysThreeHundredOnlyForAWatchedVideo) {
  Boot({{"Money", 10}}, /*ready=*/false);
  Hub()->FreeCoins();
  RunFor(0.2);
  EXPECT_EQ(Store().GetInt("Money"), 10) << "no video, no coins";
  Outside().Readiness().SetAllReady(true);
  Hub()->FreeCoins();
  RunFor(0.2);
  EXPECT_EQ(Store().GetInt("Money"), 310);
  EXPECT_EQ(Scenes().back(), "World 1");
}

// ---- Loss ----------------------------------------------------------------------------------------

TEST_F(HubTest, ALossWithoutAReadyRevivePlacementFailsAtOnceAndShowsTheFailurePanelLater) {
  Boot({{"ProgressLevel", 3}}, /*ready=*/false);
  Mark();
  Hub()->YouLose();
  // The failure is recorded inside YouLose itself, as no offer could still save the level; just
  // the panel waits for three seconds.
  std::vector<std::string> failed = {"Fail Level3"};
  EXPECT_EQ(Progressions(), failed);
  RunFor(2.9);
  EXPECT_FALSE(Shown(Hub()->LevelFailed));
  RunFor(0.2);
  EXPECT_TRUE(Shown(Hub()->LevelFailed));
  EXPECT_FALSE(Shown(Hub()->PanelContinue));
  std::vector<std::string> stats = {"FailLevel L_3"};
  EXPECT_EQ(Stats(), stats);
  // Longer than the ten-second offer, so a countdown started by mistake would have added a second
  // failure by now.
  RunFor(11);
  EXPECT_EQ(Progressions(), failed) << "no countdown runs without an offer";
}

TEST_F(HubTest, ALossWithAReadyPlacementOffersTheReviveForTenSeconds) {
  Boot({{"ProgressLevel", 3}});
  Mark();
  Hub()->YouLose();
  // A second capture while the first is pending must change nothing: further down there is still
  // one offer and one failure.
  Hub()->YouLose();
  // While the offer is open the level is not yet lost for good, so nothing may be recorded until
  // the countdown ends.
  EXPECT_TRUE(Progressions().empty());
  RunFor(3.1);
  EXPECT_TRUE(Shown(Hub()->PanelContinue));
  EXPECT_FALSE(Shown(Hub()->PanelSkipLevel));
  auto names = DesignNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "Rewarded:Revive:Suggested:3"), names.end());
  // The offer shows its ten seconds running out: a full ring and "10" when it opens, "8" and three
  // quarters of the ring 2.5 s later.
  auto* countdown = Hub()->PanelContinue->GetComponentInChildren<ReviveCountdown>(true);
  ASSERT_NE(countdown, nullptr) << "the revive offer carries its countdown";
  ASSERT_TRUE(countdown->Ring && countdown->Seconds);
  // The text rounds the remaining time up. The offer opens at about 3 s, so 0.1 s into it 9.9 s
  // are left and it reads "10". After 2.5 s more, 7.4 s are left: "8", with the ring at about
  // 0.74.
  EXPECT_EQ(countdown->Seconds->Content, "10");
  EXPECT_GT(countdown->Ring->FillAmount, 0.98f);
  RunFor(2.5);
  EXPECT_EQ(countdown->Seconds->Content, "8");
  EXPECT_NEAR(countdown->Ring->FillAmount, 0.75f, 0.02f);
  RunFor(7.3);  // 12.9 s after the capture
  // About 0.1 s remains here, which still rounds up to "1"; 0.2 s later the offer is over and the
  // failure panel takes its place.
  EXPECT_EQ(countdown->Seconds->Content, "1");
  EXPECT_TRUE(Shown(Hub()->PanelContinue));
  EXPECT_TRUE(Progressions().empty());
  RunFor(0.2);
  EXPECT_FALSE(Shown(Hub()->PanelContinue));
  EXPECT_TRUE(Shown(Hub()->LevelFailed));
  std::vector<std::string> failed = {"Fail Level3"};
  EXPECT_EQ(Progressions(), failed);
  std::vector<std::string> stats = {"FailLevel L_3"};
  EXPECT_EQ(Stats(), stats);
}

// A granted revive outlives its own offer: the old countdown must not fail the level later, and a
// second capture in the same level no longer ends in the failure panel.
TEST_F(HubTest, ContinueRevivesAndTheCountdownNoLongerEndsInFailure) {
  Boot({{"ProgressLevel", 3}});
  Mark();
  Hub()->YouLose();
  RunFor(3.1);
  Hub()->Continue();
  RunFor(0.05);
  EXPECT_FALSE(Hub()->Lose);
  EXPECT_FALSE(Shown(Hub()->PanelContinue));
  // Runs past the moment when the first countdown would have ended, to show that it has no effect
  // after the revive.
  RunFor(11);
  EXPECT_FALSE(Shown(Hub()->LevelFailed));
  EXPECT_TRUE(Progressions().empty());
  // Caught again: the offer returns, but its countdown ends without the failure panel.
  Hub()->YouLose();
  RunFor(3.1);
  EXPECT_TRUE(Shown(Hub()->PanelContinue));
  // The second offer opened at about three seconds after the capture, so this passes its
  // ten-second end.
  RunFor(10.2);
  EXPECT_FALSE(Shown(Hub()->LevelFailed));
  EXPECT_TRUE(Progressions().empty());
  // Restart after a granted revive shows no ad.
  Mark();
  // The trace was marked just before, so the revive's own video does not count as an ad shown by
  // Restart.
  Hub()->Restart();
  RunFor(0.05);
  EXPECT_TRUE(TraceOf("ad").empty());
  std::vector<std::string> scenes = {"World 1"};
  EXPECT_EQ(Scenes(), scenes);
}

TEST_F(HubTest, ContinueWithoutAVideoChangesNothing) {
  Boot({{"ProgressLevel", 3}});
  Hub()->YouLose();
  RunFor(3.1);
  // Ads are taken away after the offer has opened. Taking them away earlier would have meant no
  // offer at all, and Continue would not be tested.
  Outside().Readiness().SetAllReady(false);
  Hub()->Continue();
  RunFor(0.1);
  EXPECT_TRUE(Hub()->Lose);
  EXPECT_TRUE(Shown(Hub()->PanelContinue));
  // Adds up to 13.2 s after the capture, just past the end of an offer that opened at three
  // seconds.
  RunFor(10);
  EXPECT_TRUE(Shown(Hub()->LevelFailed)) << "the countdown still runs";
}

struct DeclineCase {
  // Chooses which of the two panels carries the offer; the expected messages differ with it.
  bool skipLevelRemote;
  const char* suggested;
  const char* clicked;
};

// NoThanks serves both the revive panel and the skip-level panel. Each round checks that the right
// one was open, that declining closes it and shows the failure panel without waiting, and that the
// messages name the offer that was declined.
TEST_F(HubTest, NoThanksFailsTheLevelAtOnceAndStopsTheCountdown) {
  for (DeclineCase c : {DeclineCase{false, "Rewarded:Revive:Suggested:4", "Clicked:No Thanks Revive"},
                        DeclineCase{true, "Rewarded:Skip Level:Suggested:4", "Clicked:NoThanks Skip Level"}}) {
    Boot({{"ProgressLevel", 4}}, true, {{"B_SKIP_LEVEL_REVIVE", RemoteValue(c.skipLevelRemote)}});
    Mark();
    Hub()->YouLose();
    RunFor(3.1);
    EXPECT_EQ(Shown(Hub()->PanelSkipLevel), c.skipLevelRemote);
    EXPECT_EQ(Shown(Hub()->PanelContinue), !c.skipLevelRemote);
    Hub()->NoThanks();
    EXPECT_FALSE(Shown(Hub()->PanelContinue));
    EXPECT_FALSE(Shown(Hub()->PanelSkipLevel));
    EXPECT_TRUE(Shown(Hub()->LevelFailed));
    auto names = DesignNames();
    EXPECT_NE(std::find(names.begin(), names.end(), c.suggested), names.end()) << c.suggested;
    EXPECT_NE(std::find(names.begin(), names.end(), c.clicked), names.end()) << c.clicked;
    // Outlasts the declined countdown: if it were still running, a second "Fail Level4" would
    // appear.
    RunFor(11);
    std::vector<std::string> failed = {"Fail Level4"};
    EXPECT_EQ(Progressions(), failed) << "the countdown was stopped";
    std::vector<std::string> stats = {"FailLevel L_4"};
    EXPECT_EQ(Stats(), stats);
    // With the default pacing no interstitial follows a declined offer.
    for (const auto& ad : TraceOf("ad")) EXPECT_NE(ad["service"], "PelioVorla");
    TearDown();
  }
}

// ---- Menus, haptics, level start -----------------------------------------------------------------

TEST_F(HubTest, PauseAndSettingWorkOnlyWhileTheLevelIsOpen) {
  Boot({});
  Hub()->Pause();
  EXPECT_TRUE(Shown(Hub()->PanelPause));
  // A frozen time scale is how the menus stop the level. RunFor counts unscaled time, so it would
  // still finish while the game is paused.
  EXPECT_EQ(engine_->TimeScale(), 0.0f);
  Hub()->Play();
  EXPECT_FALSE(Shown(Hub()->PanelPause));
  EXPECT_EQ(engine_->TimeScale(), 1.0f);
  Hub()->Setting();
  EXPECT_TRUE(Shown(Hub()->PanelSetting));
  EXPECT_EQ(engine_->TimeScale(), 0.0f);
  // The settings menu is still open with time frozen, so the rounds below need a fresh game.
  TearDown();
  for (bool win : {true, false}) {
    Boot({}, false);
    if (win) Hub()->YouWin();
    else Hub()->YouLose();
    // No frame runs after the win or loss, so the result panels are not up yet. It is the hub's
    // own state that has to turn both menus away.
    Hub()->Pause();
    Hub()->Setting();
    EXPECT_FALSE(Shown(Hub()->PanelPause)) << (win ? "won" : "lost");
    EXPECT_FALSE(Shown(Hub()->PanelSetting)) << (win ? "won" : "lost");
    EXPECT_EQ(engine_->TimeScale(), 1.0f);
    TearDown();
  }
}

TEST_F(HubTest, TheSirenLastsWhileAnOfficerIsOnTheTrailAndHoldsTheLevelClock) {
  Boot({});
  MainGame& hub = *Hub();
  hub.PlayGame();
  std::vector<TrailOfficer*> officers;
  // Three officers with only the middle one in pursuit, so a check of just the first or the last
  // entry would end the siren too soon.
  for (int i = 0; i < 3; ++i) {
    SceneObject& officer = engine_->CreateObject("Officer");
    officer.SetTag("Police");
    officers.push_back(&officer.AddComponent<TrailOfficer>());
    hub.AllPolice.emplace_back(&officer);
  }
  officers[1]->Pursuing = true;
  RunFor(0.5);
  // Read after the level has run for a while, because the siren has to hold the clock at this
  // value and not merely stop it from starting.
  int before = hub.LevelDuration;
  hub.EnabledSiren();
  EXPECT_TRUE(Shown(hub.PoliceSirenLights));
  RunFor(2.5);
  EXPECT_TRUE(hub.ShowSiren);
  EXPECT_TRUE(Shown(hub.PoliceSirenLights));
  EXPECT_EQ(hub.LevelDuration, before) << "the level clock waits while the chase is on";
  officers[1]->Pursuing = false;
  // The siren goes out by itself within a few frames of the last pursuit ending; nobody calls the
  // hub to stop it.
  RunFor(0.05);
  EXPECT_FALSE(hub.ShowSiren);
  EXPECT_FALSE(Shown(hub.PoliceSirenLights));
  // Long enough for the whole-number level clock to move on by at least one.
  RunFor(1.5);
  EXPECT_GT(hub.LevelDuration, before);
}

TEST_F(HubTest, OfficersPatrolWhenPlayStartsAndAreResetByARevive) {
  Boot({{"ProgressLevel", 3}});
  std::vector<TrailOfficer*> officers;
  for (int i = 0; i < 2; ++i) {
    SceneObject& officer = engine_->CreateObject("Officer");
    officer.SetTag("Police");
    officers.push_back(&officer.AddComponent<TrailOfficer>());
    // The officers join the hub's list before PlayGame, which is the call that sends the listed
    // officers on patrol.
    Hub()->AllPolice.emplace_back(&officer);
  }
  officers[1]->Out = true;
  Hub()->PlayGame();
  ASSERT_TRUE(Hub()->Character);
  for (TrailOfficer* officer : officers) {
    // Also holds for the officer marked out of action: that state matters for the reset after a
    // revive, not for the start of play.
    EXPECT_EQ(officer->Patrols, 1);
    EXPECT_EQ(officer->Target, Hub()->Character);
  }
  Hub()->YouLose();
  RunFor(3.1);
  Hub()->Continue();
  RunFor(0.05);
  EXPECT_EQ(officers[0]->Resets, 1);
  EXPECT_EQ(officers[1]->Resets, 0) << "a knocked-out officer stays down";
}

TEST_F(HubTest, TheFreezeKeyIsForTestBuildsOnly) {
  for (bool testBuild : {false, true}) {
    // Must be set before Boot, which writes this text to the settings file that the game reads on
    // start-up.
    settingsJson_ = testBuild ? R"({"isTest": true})" : "{}";
    Boot({});
    // Two separate presses: in a test build the first freezes time and the second lets it run
    // again, while a player's build stays at 1 both times. The key is released in between so the
    // second counts as a new press. RunFor still returns while time is frozen because it counts
    // unscaled time.
    for (float expected : {0.0f, 1.0f}) {
      engine_->Service<Input>().PressKey("a");
      RunFor(0.05);
      engine_->Service<Input>().ReleaseKey("a");
      RunFor(0.05);
      EXPECT_EQ(engine_->TimeScale(), testBuild ? expected : 1.0f)
          << (testBuild ? "a test build toggles" : "steering left must not freeze a player's game");
    }
    TearDown();
  }
}

// Names have to match exactly: "light" in lower case, "Strong" and the empty name give no pulse,
// so eight calls leave five entries. With the setting at 0 even the five known names give none.
TEST_F(HubTest, HapticPulsesFollowTheTableOnlyWithVibrationOn) {
  Boot({{"Vibrate", 1}});
  Mark();
  for (const char* type : {"Light", "Medium", "Heavy", "Failure", "Vibrate", "light", "Strong", ""}) Hub()->Haptic(type);
  std::vector<std::string> pulses = {"Light", "Medium", "Heavy", "Failure", "Vibrate"};
  EXPECT_EQ(Haptics(), pulses);
  Store().SetInt("Vibrate", 0);
  Mark();
  for (const char* type : {"Light", "Medium", "Heavy", "Failure", "Vibrate"}) Hub()->Haptic(type);
  EXPECT_TRUE(Haptics().empty());
}

TEST_F(HubTest, TheLevelOpensWithTheMenuOrTheScreenItIsOwed) {
  struct Case {
    const char* name;
    Keys keys;
    std::map<std::string, RemoteValue> remote;
    // A pointer to the hub's panel field, so each row names the panel it expects and the loop
    // looks it up on that round's hub.
    ObjectRef MainGame::*shown;
    // The saved request that has to be cleared once its screen is shown, or the screen would come
    // up on every level; null when the row has none.
    const char* clearedKey;
  };
  // The rows also fix the order of precedence: with missions and the daily reward both owed,
  // missions come first, and the daily reward comes before equipment. Equipment appears at 1 and
  // at 4, and the remote value puts the super powers screen in its place before level 2.
  const Case cases[] = {
      {"plain", {{"ChooseEquipment", 2}}, {}, &MainGame::PanelMainMenu, nullptr},
      {"missions owed", {{"Show_DailyMission", 1}, {"Show_DailyReward", 1}}, {}, &MainGame::PanelDailyMission,
       "Show_DailyMission"},
      {"daily reward owed", {{"Show_DailyReward", 1}, {"ChooseEquipment", 1}}, {}, &MainGame::PanelDailyReward,
       "Show_DailyReward"},
      {"equipment at 1", {{"ChooseEquipment", 1}}, {}, &MainGame::PanelChooseEquipment, nullptr},
      {"equipment at 4", {{"ChooseEquipment", 4}, {"ProgressLevel", 2}}, {}, &MainGame::PanelChooseEquipment, nullptr},
      {"super powers before level 2", {{"ChooseEquipment", 1}, {"ProgressLevel", 2}},
       {{"B_META_SUPERPOWER", RemoteValue(true)}}, &MainGame::PanelSuperPower, nullptr},
  };
  for (const Case& c : cases) {
    Boot(c.keys, true, c.remote);
    MainGame& hub = *Hub();
    EXPECT_TRUE(Shown(hub.*c.shown)) << c.name;
    if (c.shown != &MainGame::PanelMainMenu) {
      EXPECT_FALSE(Shown(hub.PanelMainMenu)) << c.name;
    }
    if (c.clearedKey) {
      EXPECT_EQ(Store().GetInt(c.clearedKey), 0) << c.name;
    }
    bool equipment = c.shown == &MainGame::PanelChooseEquipment || c.shown == &MainGame::PanelSuperPower;
    // The saved mark is 1 for either form of the equipment screen and 0 for the rest; a later load
    // of the level reads it to go straight into play.
    EXPECT_EQ(Store().GetInt("ChooseEquipment_IsOpen"), equipment ? 1 : 0) << c.name;
    EXPECT_FALSE(hub.StartGame) << c.name;
    TearDown();
  }
}

// Looks of the store's items, for telling them apart.
template <class T>
void ExpectAllDifferent(const std::vector<T>& looks, const char* kind) {
  // Starting b after a compares each pair once and no look with itself; seven looks make 21
  // comparisons.
  for (size_t a = 0; a < looks.size(); ++a)
    for (size_t b = a + 1; b < looks.size(); ++b) EXPECT_NE(looks[a], looks[b]) << kind << " " << a << " and " << b;
}

// Starts a fresh game per item and collects the colours, which can only be compared after the
// loop. The prisoner's own references are read after a short run, because the ball and the car are
// made after him.
TEST_F(HubTest, EveryOutfitBallAndCarOfTheStoreComesToLifeLookingItsOwn) {
  std::vector<Color> outfits, balls, cars;
  for (int index = 0; index < 7; ++index) {
    // Round six exists for the seventh car alone. It falls back to outfit and ball 0, whose
    // colours must not be collected again or they would count as duplicates.
    const bool outfitAndBall = index < 6;  // six outfits and six balls, seven cars ("01" to "07")
    Boot({{"ChooseEquipment", 2}, {"Clothes", outfitAndBall ? index : 0}, {"Balls", outfitAndBall ? index : 0},
          {"Cars", index}});
    MainGame& hub = *Hub();
    ASSERT_TRUE(hub.Character) << "outfit " << index;
    auto* figure = hub.Character->GetComponent<CharacterRenderer>();
    ASSERT_NE(figure, nullptr) << "outfit " << index;
    std::vector<SceneObject*> found = engine_->FindAllWithTag("Bomb");
    ASSERT_EQ(found.size(), 1u) << "ball " << index;
    ASSERT_NE(found[0]->GetComponent<Bomb>(), nullptr) << "ball " << index;
    SceneObject* car = engine_->FindWithTag("Vehicle");
    ASSERT_NE(car, nullptr) << "car " << index;
    const auto* vehicle = car->GetComponent<Vehicle>();
    ASSERT_NE(vehicle, nullptr) << "car " << index;
    EXPECT_EQ(car->Name(), "0" + std::to_string(index + 1)) << "the store names cars 01 to 07";
    // The lower bound on seats that a car needs; fewer would fail for that car by number.
    EXPECT_GE(vehicle->PointSitting.size(), 13u) << "car " << index;
    EXPECT_TRUE(vehicle->PointStairs && vehicle->PointStairs->IsChildOf(*car)) << "car " << index << " has its own stairs";
    if (outfitAndBall) {
      outfits.push_back(figure->PartColor("Body"));
      balls.push_back(found[0]->GetComponent<MeshRenderer>()->Color());
    }
    cars.push_back(car->GetComponent<MeshRenderer>()->Color());
    // The loadout makes the ball and the car after the prisoner; he knows both once the level runs.
    RunFor(0.1);
    const Character& prisoner = *hub.Character->GetComponent<Character>();
    ASSERT_EQ(prisoner.Bomb.size(), 1u) << "ball " << index;
    EXPECT_EQ(prisoner.Bomb[0].Get(), found[0]);
    EXPECT_EQ(prisoner.Vehicle.Get(), car);
    TearDown();
  }
  ExpectAllDifferent(outfits, "outfits");
  ExpectAllDifferent(balls, "balls");
  ExpectAllDifferent(cars, "cars");
}

// Today's mission targets as the daily-missions screen holds them: one row per mission set.
class FixedMissionTargets : public Component, public MissionTargets {
 public:
  // Rows are mission sets, chosen by the saved "LengthOfMissions". Columns are the three missions,
  // whose progress is kept in "Length_MissionPanel01" to "03". In set 0 the first mission needs 3.
  std::vector<std::array<int, 3>> Sets{{3, 5, 1}, {10, 20, 4}};
  // Returns false for a set outside the table and leaves the target untouched, so the caller must
  // check the result first. The mission index is not checked and has to be 0 to 2.
  bool TargetOf(int mission, int set, int& target) const override {
    if (set < 0 || set >= int(Sets.size())) return false;
    target = Sets[size_t(set)][size_t(mission)];
    return true;
  }
};

TEST_F(HubTest, AReachedMissionNotYetCompletedOwesTheMissionsScreen) {
  struct Case {
    const char* name;
    Keys keys;
    int owed;
  };
  // A mission is reached when its count is at least the target: 2 of 3 and 4 of 5 owe nothing, 9
  // of 5 does. A completed mission is passed over without ending the search, so the third can
  // still count. The same count of 3 is enough in set 0 but not in set 1, where 10 are needed.
  const Case cases[] = {
      {"nothing reached", {{"Length_MissionPanel01", 2}, {"Length_MissionPanel02", 4}}, 0},
      {"short reached", {{"Length_MissionPanel01", 3}}, 1},
      {"past the target", {{"Length_MissionPanel02", 9}}, 1},
      {"reached but completed", {{"Length_MissionPanel01", 3}, {"Mission_Complete_Short", 1}}, 0},
      {"a later mission counts after a completed one",
       {{"Length_MissionPanel01", 3}, {"Mission_Complete_Short", 1}, {"Length_MissionPanel03", 1}}, 1},
      {"the second set's targets", {{"LengthOfMissions", 1}, {"Length_MissionPanel01", 3}}, 0},
      {"the second set reached", {{"LengthOfMissions", 1}, {"Length_MissionPanel03", 4}}, 1},
      {"a set the screen does not hold", {{"LengthOfMissions", 2}, {"Length_MissionPanel01", 99}}, 0},
  };
  for (const Case& c : cases) {
    Boot({{"ChooseEquipment", 2}});
    MainGame& hub = *Hub();
    ASSERT_TRUE(hub.PanelDailyMission) << c.name;
    // The hub's rule against targets of the test's own, on a panel in place of the shipped screen.
    hub.PanelDailyMission = engine_->CreateObject("PanelDailyMission");
    hub.PanelDailyMission->AddComponent<FixedMissionTargets>();
    // Written after Boot and not through it, so the hub's own opening of the level cannot act on
    // these counts before the test's panel is in place.
    for (const auto& [key, value] : c.keys) Store().SetInt(key, value);
    hub.ManagePanelDailyMission();
    EXPECT_EQ(Store().GetInt("Show_DailyMission"), c.owed) << c.name;
    TearDown();
  }
}

TEST_F(HubTest, WithoutTheMissionsScreenNothingIsOwed) {
  Boot({{"ChooseEquipment", 2}, {"Length_MissionPanel01", 1000}});
  // A scene whose missions panel carries no screen.
  Hub()->PanelDailyMission = engine_->CreateObject("PanelDailyMission");
  // The count of 1000 is far above the targets used in the test before, but with no component to
  // give a target there is nothing to compare it with.
  Hub()->ManagePanelDailyMission();
  EXPECT_EQ(Store().GetInt("Show_DailyMission"), 0);
}

TEST_F(HubTest, ReturningFromTheEquipmentScreenStartsPlayAtOnce) {
  Boot({{"ProgressLevel", 5}});
  // This pair of values is the state in which the equipment screen was open and has not yet been
  // marked as closed. The load that follows must use it up by setting the first to 0 and the
  // second to 1, or each later load would skip the menu again.
  Store().SetInt("ChooseEquipment_IsOpen", 1);
  Store().SetInt("ChooseEquipment_Closed", 0);
  Mark();
  engine_->LoadScene("World 1");
  RunFor(0.1);
  ASSERT_NE(Hub(), nullptr);
  EXPECT_TRUE(Hub()->StartGame);
  EXPECT_FALSE(Shown(Hub()->PanelMainMenu));
  EXPECT_EQ(Store().GetInt("ChooseEquipment_IsOpen"), 0);
  EXPECT_EQ(Store().GetInt("ChooseEquipment_Closed"), 1);
  std::vector<std::string> stats = {"StartLevel L_5"};
  EXPECT_EQ(Stats(), stats);
  // Play started without a tap, so the message that goes with the player's first drag must be
  // absent.
  for (const std::string& name : DesignNames()) EXPECT_NE(name, "Clicked:Drag To Move");
}

TEST_F(HubTest, TheHudShowsTheLevelNumberAndTheMoney) {
  Boot({{"ProgressLevel", 12}, {"Money", 345}, {"World", 2}, {"Level", 5}});
  ASSERT_TRUE(Hub()->Level && Hub()->Money);
  // The number shown is "ProgressLevel", which keeps counting across worlds; the saved "Level" of
  // 5 selects the layout within the world instead.
  EXPECT_EQ(Hub()->Level->GetText(), "关卡 12");
  EXPECT_EQ(Hub()->Money->GetText(), "345");
  // The layout of the saved "Level" is the one switched on.
  SceneObject* layouts = engine_->FindWithTag("Manage Level");
  ASSERT_NE(layouts, nullptr);
  ASSERT_EQ(layouts->ChildCount(), 6);
  // Exactly one of the six layouts may be on, and its index is the saved value itself, without an
  // offset.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(layouts->Child(i)->ActiveSelf(), i == 5) << "layout " << i;
}

TEST_F(HubTest, TheMoneyCounterRunsAtFiveHundredASecondBothWays) {
  Boot({{"Money", 1000}});
  MainGame& hub = *Hub();
  Store().SetInt("Money", 1500);
  hub.CountMoney = true;
  RunFor(0.5);
  // Half a second at 500 a second covers 250 of the 500 to go; the margin of 20 allows for whole
  // frames.
  EXPECT_NEAR(hub.CurrentMoney, 1250, 20);
  RunFor(0.6);
  // After 1.1 s the plain rate would give 1550, so an exact 1500 shows that the counter stops at
  // the saved amount and switches itself off.
  EXPECT_EQ(hub.CurrentMoney, 1500);
  EXPECT_FALSE(hub.CountMoney);
  EXPECT_EQ(hub.Money->GetText(), "1500");
  Store().SetInt("Money", 1400);
  hub.CountMoney = true;
  RunFor(0.1);
  EXPECT_LT(hub.CurrentMoney, 1500);
  RunFor(0.2);
  // The 100 coins down take 0.2 s. At 0.3 s the value must rest on the target and not run below
  // it.
  EXPECT_EQ(hub.CurrentMoney, 1400);
}

// The coins reward also flies the secondary logos into the money logo: each vibrates once as it
// lands, the last entry stays put, and the animation then stops.
TEST_F(HubTest, TheSecondaryLogosFlyInOnceEachDuringACoinsReward) {
  Boot({{"Vibrate", 1}});
  MainGame& hub = *Hub();
  ASSERT_EQ(hub.ListLogoMoneyCount.size(), 3u);
  // Logos placed away from the money logo, as a scene may place them.
  for (const ObjectRef& logo : hub.ListLogoMoneyCount) logo->SetPosition(hub.LogoMoney->Position() + Vector3{-300, -200, 0});
  Vector3 lastAt = hub.ListLogoMoneyCount[2]->Position();
  Mark();
  hub.AddLengthAnimationCountMoney();
  EXPECT_TRUE(hub.AnimationCountMoney);
  RunFor(2.0);
  EXPECT_FALSE(hub.AnimationCountMoney);
  // Counts the logos that have landed: with three entries and the last one left out, it ends at 2.
  EXPECT_EQ(hub.LengthAnimationMoney, 2);
  EXPECT_EQ(hub.ListLogoMoneyCount[0]->Position(), hub.LogoMoney->Position());
  EXPECT_EQ(hub.ListLogoMoneyCount[1]->Position(), hub.LogoMoney->Position());
  EXPECT_EQ(hub.ListLogoMoneyCount[2]->Position(), lastAt);
  auto pulses = Haptics();
  EXPECT_EQ(std::count(pulses.begin(), pulses.end(), "Vibrate"), 2);
}

// Follows one burst through its stages: ten coins are listed at once, they leave from half a
// second on, and the list is empty when all is over. The pulses are one "Medium" at the start and
// a single "Light" for the whole burst, not one per coin.
TEST_F(HubTest, ABurstReleasesTenCoinsThatFlyIntoTheLogo) {
  Boot({{"Vibrate", 1}});
  MainGame& hub = *Hub();
  Mark();
  hub.ManageFX_Money();
  EXPECT_EQ(hub.ListFX_Money.size(), 10u);
  RunFor(0.45);
  EXPECT_EQ(hub.LengthFX_Money, 0) << "the first coin leaves after half a second";
  RunFor(0.6);
  EXPECT_GT(hub.LengthFX_Money, 0);
  // The time of 1.05 s falls in the middle of the flight, so a range is checked here and not an
  // exact count.
  EXPECT_LE(hub.LengthFX_Money, 10);
  RunFor(3);
  EXPECT_FALSE(hub.CountFX_Money);
  EXPECT_TRUE(hub.ListFX_Money.empty());
  auto pulses = Haptics();
  ASSERT_FALSE(pulses.empty());
  EXPECT_EQ(pulses.front(), "Medium");
  EXPECT_EQ(std::count(pulses.begin(), pulses.end(), "Light"), 1);
}

// ---- Opening every prison (the skip-level reward) ----------------------------------------------------

// Two prisons high above the level, two walls of three bricks each (the last brick of each wall hidden),
// the second prison already open; a wall tagged "Bricks" that belongs to no prison; two officers.
class PrisonBlowOutTest : public HubTest {
 protected:
  struct Wall {
    // A reference that turns empty once the wall is destroyed, which is how the test notices that
    // the wall has gone.
    ObjectRef object;
    // Kept separately because the blow-out takes the bricks away from the wall, after which they
    // can no longer be reached as its children.
    std::vector<SceneObject*> bricks;
  };
  struct Built {
    Prison* prison = nullptr;
    std::vector<Wall> walls;
  };

  // Vibration is on by default so that the pulses reach the trace. The game has to be running
  // before the world's layouts can be switched off, and the prisons are added after that.
  void BuildLevel(const Keys& keys = {{"Vibrate", 1}}) {
    Boot(keys);
    // Only the prisons built here: the world's own level layout is switched off.
    for (SceneObject* layout : engine_->FindWithTag("Manage Level")->Children()) layout->SetActive(false);
    closed_ = BuildPrison("Closed Prison", {30, 40, 30}, false);
    open_ = BuildPrison("Open Prison", {-30, 40, 30}, true);
    SceneObject& stray = engine_->CreateObject("Stray Wall");
    stray.SetTag("Bricks");
    stray.SetPosition({0, 40, -30});
    stray.AddComponent<BoxCollider>();
    // Gives the prisonless wall a child to lose, so the test can see that its brick stays
    // attached.
    engine_->CreateObject("Stray Brick", &stray);
    stray_ = ObjectRef(&stray);
    for (int i = 0; i < 2; ++i) {
      SceneObject& officer = engine_->CreateObject("Officer " + std::to_string(i));
      officer.SetTag("Police");
      officers_.push_back(&officer.AddComponent<TrailOfficer>());
    }
  }

  // Builds the walls as children of the prison, three units to either side, each with the
  // collider, renderer, obstacle and explosion part that a blow-out acts on. The returned
  // structure keeps the handles for later checks.
  Built BuildPrison(const std::string& name, Vector3 at, bool open) {
    SceneObject& root = engine_->CreateObject(name);
    root.SetPosition(at);
    Built built;
    built.prison = &root.AddComponent<Prison>();
    built.prison->IsOpen = open;
    for (int w = 0; w < 2; ++w) {
      SceneObject& wall = engine_->CreateObject(name + " Wall " + std::to_string(w), &root);
      wall.SetTag("Bricks");
      wall.SetLocalPosition({w == 0 ? -3.0f : 3.0f, 0, 0});
      wall.AddComponent<BoxCollider>().Size = {1, 4, 4};
      wall.AddComponent<MeshRenderer>();
      wall.AddComponent<NavObstacle>();
      wall.AddComponent<ExplosionForce>().Force = 30.0f;
      Wall built_wall{ObjectRef(&wall), {}};
      for (int b = 0; b < 3; ++b) {
        SceneObject& brick = engine_->CreateObject(wall.Name() + " Brick " + std::to_string(b), &wall);
        // Stacks the bricks at heights -1.5, 0 and 1.5 around the wall's middle.
        brick.SetLocalPosition({0, -1.5f + 1.5f * b, 0});
        brick.SetLocalScale({0.4f, 0.4f, 0.4f});
        // A hidden brick must be switched on when it is loosened; the test checks that every brick
        // is active afterwards.
        if (b == 2) brick.SetActive(false);
        built_wall.bricks.push_back(&brick);
      }
      built.walls.push_back(built_wall);
    }
    return built;
  }

  // False for a disabled collider as well as for a missing one, because a blown wall goes through
  // both: switched off at once, removed shortly after.
  static bool Solid(const SceneObject& wall) {
    const auto* box = wall.GetComponent<BoxCollider>();
    return box && box->Enabled();
  }

  Built closed_, open_;
  ObjectRef stray_;
  std::vector<TrailOfficer*> officers_;
};

// Checks the blow-out in order of time: what changes within the call, what has happened a moment
// later, the delayed pulse and the removal of the walls. The waits add up, so changing one shifts
// all the checks after it.
TEST_F(PrisonBlowOutTest, OpensOnlyTheClosedPrisonAndLoosensEveryBrickOfItsWalls) {
  BuildLevel();
  Mark();
  Hub()->ManageExploadAllPrison();

  EXPECT_TRUE(closed_.prison->IsOpen);
  for (const Wall& wall : closed_.walls) {
    ASSERT_TRUE(wall.object);
    EXPECT_FALSE(Solid(*wall.object)) << wall.object->Name() << " must stop blocking at once";
    EXPECT_FALSE(wall.object->GetComponent<MeshRenderer>()->Enabled());
    const auto* obstacle = wall.object->GetComponent<NavObstacle>();
    EXPECT_TRUE(!obstacle || !obstacle->Enabled());
    // The bricks must have left the wall, or they would vanish with it when it is destroyed.
    EXPECT_TRUE(wall.object->Children().empty());
    for (size_t i = 0; i < wall.bricks.size(); ++i) {
      SceneObject& brick = *wall.bricks[i];
      SCOPED_TRACE(brick.Name());
      EXPECT_EQ(brick.Parent(), nullptr);
      EXPECT_TRUE(brick.ActiveSelf());
      EXPECT_NE(brick.GetComponent<BoxCollider>(), nullptr);
      const auto* body = brick.GetComponent<Body>();
      ASSERT_NE(body, nullptr);
      EXPECT_FLOAT_EQ(body->Mass, 0.01f);
      const auto* piece = brick.GetComponent<Bricks>();
      ASSERT_NE(piece, nullptr);
      EXPECT_EQ(piece->IncludesHaptic, i == 0) << "only a wall's first brick asks for the haptic";
    }
  }
  // The open prison and the prisonless wall are left standing.
  for (const Wall& wall : open_.walls) {
    EXPECT_TRUE(Solid(*wall.object));
    EXPECT_TRUE(wall.object->GetComponent<MeshRenderer>()->Enabled());
    for (SceneObject* brick : wall.bricks) {
      EXPECT_EQ(brick->Parent(), wall.object.Get());
      EXPECT_EQ(brick->GetComponent<Bricks>(), nullptr);
    }
  }
  EXPECT_TRUE(Solid(*stray_));
  EXPECT_EQ(stray_->Children().size(), 1u);

  // One dust cloud at each blown wall, none elsewhere.
  std::vector<Vector3> dust;
  for (ParticleEffect* effect : engine_->FindComponents<ParticleEffect>())
    if (effect->Object().Name() == "Smoke") dust.push_back(effect->Object().Position());
  ASSERT_EQ(dust.size(), 2u);
  for (size_t w = 0; w < 2; ++w)
    EXPECT_LT((dust[w] - closed_.walls[w].object->Position()).Length(), 1e-4f);

  // Each blown wall sends every officer after the prisoner; a medium pulse per wall.
  for (TrailOfficer* officer : officers_) EXPECT_EQ(officer->Alerts, 2);
  EXPECT_EQ(Haptics(), (std::vector<std::string>{"Medium", "Medium"}));

  // The bricks fly away from the middle of the prison, not from their wall.
  RunFor(0.1);
  const Vector3 centre = closed_.prison->Object().Position();
  for (const Wall& wall : closed_.walls)
    for (SceneObject* brick : wall.bricks) {
      Vector3 out = brick->Position() - centre;
      Vector3 v = brick->GetComponent<Body>()->Velocity();
      // A positive product of offset and speed means that the brick is moving away from the
      // centre. Height is left out, since falling says nothing about the direction of the blast.
      EXPECT_GT(v.x * out.x + v.z * out.z, 0.0f) << brick->Name();
    }
  for (const Wall& wall : closed_.walls) {
    // In the call itself these parts were only switched off; by now they have to be gone from the
    // wall altogether.
    EXPECT_EQ(wall.object->GetComponent<BoxCollider>(), nullptr);
    EXPECT_EQ(wall.object->GetComponent<NavObstacle>(), nullptr);
  }

  // Half a second after they start, each wall's first brick pulses "Failure".
  RunFor(0.5);
  EXPECT_EQ(Haptics(), (std::vector<std::string>{"Medium", "Medium", "Failure", "Failure"}));

  // The emptied walls go 4 s after the blow-out.
  RunFor(3.2);
  // 3.8 s after the blow-out, and 4.1 s at the next check, which brackets the four seconds.
  for (const Wall& wall : closed_.walls) EXPECT_TRUE(wall.object) << "gone too early";
  RunFor(0.3);
  for (const Wall& wall : closed_.walls) EXPECT_FALSE(wall.object) << "still there after 4 s";
  for (const Wall& wall : open_.walls) EXPECT_TRUE(wall.object);
}

TEST_F(PrisonBlowOutTest, WithEveryPrisonOpenNothingIsBlownAndNobodyAlerted) {
  BuildLevel();
  // Setting the flag alone is enough to leave a prison out, even though its walls still stand with
  // all three bricks in place.
  closed_.prison->IsOpen = true;
  Mark();
  Hub()->ManageExploadAllPrison();
  for (const Built* built : {&closed_, &open_})
    for (const Wall& wall : built->walls) {
      EXPECT_TRUE(Solid(*wall.object));
      EXPECT_EQ(wall.object->Children().size(), 3u);
    }
  for (TrailOfficer* officer : officers_) EXPECT_EQ(officer->Alerts, 0);
  EXPECT_TRUE(Haptics().empty());
}

TEST_F(PrisonBlowOutTest, TheSkipLevelRewardRevivesAndBlowsThePrisonsAQuarterSecondLater) {
  BuildLevel();
  MainGame& hub = *Hub();
  hub.PlayGame();
  hub.YouLose();
  // Shown by hand instead of waiting three seconds for the offer, so the test can see the reward
  // close it.
  hub.PanelSkipLevel->SetActive(true);
  TimerAds* ads = TimerAds::Instance(*engine_);
  ASSERT_NE(ads, nullptr);
  hub.IsSkipedLevel = true;
  // The closed video pays out the skip only together with the hub's flag above. Both are set
  // before the frame that reads them, and that frame must clear both, so one video cannot pay
  // twice.
  ads->RewardedVideoAdClosed = true;
  Frame();
  EXPECT_FALSE(hub.Lose) << "the reward revives first";
  EXPECT_FALSE(hub.IsSkipedLevel);
  EXPECT_FALSE(ads->RewardedVideoAdClosed);
  EXPECT_FALSE(Shown(hub.PanelSkipLevel));
  // With the frame before it this makes about 0.22 s, just short of the quarter second; the next
  // 0.1 s goes past it.
  RunFor(0.2);
  EXPECT_FALSE(closed_.prison->IsOpen) << "too early";
  EXPECT_TRUE(Solid(*closed_.walls[0].object));
  RunFor(0.1);
  EXPECT_TRUE(closed_.prison->IsOpen);
  for (const Wall& wall : closed_.walls) EXPECT_FALSE(Solid(*wall.object));
  // Two blown walls and two alerts, the same as when the blow-out is called directly, so the
  // reward set it off once.
  for (TrailOfficer* officer : officers_) EXPECT_EQ(officer->Alerts, 2);
}

}  // namespace
}  // namespace shackle::hubtest
