// The shared money family on a small screen of its own: the counter's rate and start value, the
// ten-coin burst and its release chain, the flight with either ending rule, and the one-burst screens.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "level/MoneyFamily.h"
#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Ui.h"

namespace shackle {
namespace {

// A money-showing screen: the family's operations under the owners' names, haptics recorded.
class CoinScreen : public Component, public MoneyFamily {
 public:
  // Starts with the hub's rules; tests assign Rules to try those of another screen on the same
  // object.
  CoinScreen() : MoneyFamily(MoneyRules::Hub()) {}
  ObjectRef Logo;
  // Records the haptic types in order: one "Medium" for each burst and "Light" for landing coins.
  std::vector<std::string> Pulses;

  void ManageMoney(bool Counter) { StepMoneyCounter(Counter); }
  void ManageFX_Money() { StartMoneyBurst(); }
  void ManageFX_MoneyFrom(SceneObject& panel) { StartMoneyBurstFrom(panel); }
  void ManageCountFX_Money() { StepCoinFlight(); }
  // The counter and the coin flight move on from here, so setting CountMoney has no visible effect
  // until a frame runs.
  void OnFrame() override { StepMoneyFamily(); }

  static void Describe(ClassBuilder<CoinScreen>& c) {
    DescribeMoneyFields(c);
    SHACKLE_OPERATION(c, ManageCountFX_Money);
  }

 private:
  // The family is a plain base class and not a component, so it reaches the engine through the
  // component returned here.
  Component& MoneyOwner() override { return *this; }
  SceneObject* CoinTarget() const override { return Logo.Get(); }
  void MoneyHaptic(const std::string& type) override { Pulses.push_back(type); }
};

// Builds one screen with its panel, burst point, logo and coin template. The raw pointers refer to
// objects owned by the engine. Tests change the rules or the logo's distance and then run frames.
class MoneyFamilyTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  // The screen's panel holds the burst point at its centre and the logo `logoDistance` above it.
  explicit MoneyFamilyTest() {
    panel = &engine.CreateObject("Panel");
    point = &engine.CreateObject("PointFX_Money", panel);
    logo = &engine.CreateObject("MoneyLogo", panel);
    SceneObject& coin = engine.CreatePrototype("Coin");
    screen = &engine.CreateObject("Screen").AddComponent<CoinScreen>();
    SceneObject& text = engine.CreateObject("Money", panel);
    text.AddComponent<RectTransform>();
    screen->Money = Ref<Text>(&text.AddComponent<Text>());
    screen->FX_Money = TemplateRef{ObjectRef(coin), "Coin"};
    screen->PointFX_Money = ObjectRef(point);
    screen->Logo = ObjectRef(logo);
    SetLogoDistance(800);
  }

  // The burst point is at the origin, so y is the distance the coins fly. Tests raise it to keep
  // coins in the air while they are being inspected.
  void SetLogoDistance(float y) { logo->SetPosition({0, y, 0}); }
  void RunFor(double seconds) {
    // Runs whole frames until the time is reached. The small tolerance absorbs rounding in the
    // summed time; without it RunFor(kFrame) could run a second frame, and the release test relies
    // on one frame for each call.
    double end = engine.Time().time + seconds;
    while (engine.Time().time + 1e-9 < end) engine.Frame(kFrame);
  }
  ProgressStore& Store() { return Saved(engine); }
  int Count(const std::string& pulse) const { return int(std::count(screen->Pulses.begin(), screen->Pulses.end(), pulse)); }

  Engine engine{7};
  // The screen's panel, its burst point and its money logo.
  SceneObject *panel = nullptr, *point = nullptr, *logo = nullptr;
  CoinScreen* screen = nullptr;
};

TEST_F(MoneyFamilyTest, TheCounterRunsAtFiveHundredASecondFromTheOwnersStartValueBothWays) {
  struct Case {
    const char* what;
    MoneyRules rules;
    int saved;
    float afterOneFrame;  // from a display of 100.7, one frame of 1/60 s
  } cases[] = {
      {"whole amount, up", MoneyRules::Hub(), 1100, 100 + 500.0f / 60},
      {"unrounded, up", MoneyRules::Screen(), 1100, 100.7f + 500.0f / 60},
      {"whole amount, money spent", MoneyRules::DailyMissions(), 0, 100 - 500.0f / 60},
      {"unrounded, money spent", MoneyRules::DailyReward(), 0, 100.7f - 500.0f / 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen->Rules = c.rules;
    Store().SetInt("Money", c.saved);
    screen->CurrentMoney = 100.7f;
    screen->CountMoney = true;
    RunFor(kFrame);
    EXPECT_NEAR(screen->CurrentMoney, c.afterOneFrame, 1e-3);
    EXPECT_EQ(screen->Money->GetText(), std::to_string(int(c.afterOneFrame)));
    EXPECT_TRUE(screen->CountMoney);
    // The longest way, from 100 to 1100, takes 2 s at 500 a second. The counter must stop exactly
    // on the saved amount and not step past it.
    RunFor(2.5);
    EXPECT_EQ(screen->CurrentMoney, float(c.saved));
    EXPECT_FALSE(screen->CountMoney) << "the counter stops on the saved amount";
    EXPECT_EQ(screen->Money->GetText(), std::to_string(c.saved));
  }
  // Spending 500 takes one second to count down.
  Store().SetInt("Money", 1000);
  // Sets the display to 1000 before the saved amount drops, so the counter has 500 to run down.
  screen->ManageMoney(false);
  Store().SetInt("Money", 500);
  screen->CountMoney = true;
  RunFor(0.5);
  // Half a second removes 250. The tolerance of 10 covers a little more than one frame's step of
  // 8.33.
  EXPECT_NEAR(screen->CurrentMoney, 750, 10);
  RunFor(0.6);
  EXPECT_EQ(screen->Money->GetText(), "500");
}

// With counting off the display jumps to the saved amount without a frame being run. The label
// drops the decimals of a whole amount, but MoneyText keeps a real fraction such as 2.5.
TEST_F(MoneyFamilyTest, ShowingWithoutCountingWritesTheSavedAmountAtOnce) {
  Store().SetInt("Money", 1234);
  screen->ManageMoney(false);
  EXPECT_EQ(screen->CurrentMoney, 1234.0f);
  EXPECT_EQ(screen->Money->GetText(), "1234");
  EXPECT_FALSE(screen->CountMoney);
  EXPECT_EQ(MoneyText(2.5f), "2.5");
}

// Checks the burst as it is created and then follows the releases frame by frame for two seconds.
TEST_F(MoneyFamilyTest, ABurstReleasesExactlyTenCoinsOneAfterAnother) {
  SetLogoDistance(20000);  // far enough that no coin lands while they are counted
  screen->ManageFX_Money();
  ASSERT_EQ(screen->ListFX_Money.size(), 10u);
  for (const ObjectRef& coin : screen->ListFX_Money) {
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->Parent(), panel) << "coins move to the burst point's parent";
    Vector3 local = coin->Position() - point->Position();
    // The lower bounds are included and the upper ones are not, so x runs from -120 to 119 and y
    // from -90 to 89 in whole units.
    EXPECT_TRUE(local.x >= -120 && local.x < 120 && local.y >= -90 && local.y < 90);
    EXPECT_EQ(local.x, std::floor(local.x)) << "whole-unit offsets";
  }
  EXPECT_TRUE(screen->CountMoney);
  EXPECT_EQ(screen->Pulses, std::vector<std::string>{"Medium"});
  // When each coin leaves: the first at half a second, then one every 0.05 s (to the frame).
  std::vector<double> releases;
  // 120 frames are 2 s. The tenth coin is due at 0.5 + 9 x 0.05 = 0.95 s, so the remaining second
  // shows that no eleventh follows.
  for (int frame = 0; frame < 120; ++frame) {
    int before = screen->LengthFX_Money;
    RunFor(kFrame);
    // Releases are about three frames apart, so two within one frame would mean that the chain
    // runs too fast.
    ASSERT_LE(screen->LengthFX_Money, before + 1);
    if (screen->LengthFX_Money > before) releases.push_back(engine.Time().time);
  }
  EXPECT_EQ(screen->LengthFX_Money, 10) << "never more than the burst holds";
  ASSERT_EQ(releases.size(), 10u);
  // Engine time can be compared directly because no frame ran before the burst was started.
  EXPECT_NEAR(releases[0], 0.5, kFrame + 1e-6);
  for (size_t i = 1; i < releases.size(); ++i) EXPECT_NEAR(releases[i] - releases[i - 1], 0.05, kFrame + 1e-6);
  EXPECT_TRUE(screen->CountFX_Money) << "the flight runs from half a second on";
}

// Under the hub's rules the flight ends when the coin released last reaches the logo, wherever the
// others are. The test forces this by putting coin 9 on the logo while coin 0 is still far away.
TEST_F(MoneyFamilyTest, OnTheHubTheLastReleasedCoinLandingEndsTheFlightAndAnEarlierOneStaysOut) {
  SetLogoDistance(5000);
  screen->ManageFX_Money();
  RunFor(1.0);  // all ten released, none near the logo yet
  ASSERT_EQ(screen->LengthFX_Money, 10);
  // Kept separately because the list is emptied when the flight ends, and the coin has to be
  // examined after that.
  ObjectRef early = screen->ListFX_Money[0];
  ASSERT_TRUE(early);
  screen->ListFX_Money[9]->SetPosition(logo->Position());  // the last coin lands first
  RunFor(kFrame);
  // Taken after the frame in which the last coin lands, so any later movement of the early coin
  // shows as a difference.
  Vector3 stopped = early->Position();
  RunFor(1.0);
  EXPECT_FALSE(screen->CountFX_Money);
  EXPECT_EQ(screen->LengthFX_Money, 0);
  EXPECT_TRUE(screen->ListFX_Money.empty());
  ASSERT_TRUE(early) << "the earlier coin is not destroyed";
  EXPECT_EQ(early->Position(), stopped) << "the earlier coin stays where it was";
  EXPECT_EQ(Count("Light"), 1);
}

// Under the screen rules each of the ten coins gives its own "Light" pulse, and the list and
// counter are reset once the last has landed. A second burst then runs on the same object, which
// shows that the first left it ready for reuse.
TEST_F(MoneyFamilyTest, OnTheScreensEveryCoinLandsWithItsPulseAndTheFlightEndsAfterTheLast) {
  screen->Rules = MoneyRules::Screen();
  screen->ManageFX_Money();
  RunFor(3.0);
  EXPECT_EQ(Count("Light"), 10);
  EXPECT_FALSE(screen->CountFX_Money);
  EXPECT_TRUE(screen->ListFX_Money.empty());
  EXPECT_EQ(screen->LengthFX_Money, 0);
  // The hub instead pulses once, when the last released coin lands.
  screen->Pulses.clear();
  screen->Rules = MoneyRules::Hub();
  screen->ManageFX_Money();
  RunFor(3.0);
  EXPECT_EQ(Count("Light"), 1);
  EXPECT_FALSE(screen->CountFX_Money);
}

// The claimed panel sits in a list inside the screen's panel. The coins start from an origin made
// for the claim but are placed under the screen's panel, two levels above the claimed one.
TEST_F(MoneyFamilyTest, ADailyScreenBurstsOnceFromTheClaimedPanelAndLaterClaimsOnlyCount) {
  screen->Rules = MoneyRules::DailyMissions();
  SceneObject& list = engine.CreateObject("AllPanel_01", panel);
  SceneObject& claimed = engine.CreateObject("Mission0", &list);
  claimed.SetLocalPosition({40, -300, 0});
  screen->ManageFX_MoneyFrom(claimed);
  ASSERT_EQ(screen->ListFX_Money.size(), 10u);
  for (const ObjectRef& coin : screen->ListFX_Money) EXPECT_EQ(coin->Parent(), panel) << "under the grandparent";
  // The temporary origin is gone after one frame, so the list's children are checked after running
  // it.
  RunFor(kFrame);
  for (SceneObject* child : list.Children()) EXPECT_EQ(child, &claimed) << "the made origin is gone";
  RunFor(3.0);
  ASSERT_TRUE(screen->ListFX_Money.empty());
  // Cleared so that the true found below can come from the second claim alone.
  screen->CountMoney = false;
  screen->ManageFX_MoneyFrom(claimed);
  EXPECT_TRUE(screen->ListFX_Money.empty()) << "no second burst on this screen";
  EXPECT_TRUE(screen->CountMoney) << "the money still counts up";
  // The second claim adds no pulse, because the "Medium" pulse belongs to the burst and not to the
  // counting.
  EXPECT_EQ(Count("Medium"), 1);
}

}  // namespace
}  // namespace shackle
