// The power offer panel: taking the card, and the shipped panel's wiring in the level hub's template.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>

#include "GameAssets.h"
#include "HapticLog.h"
#include "level/MainGame.h"
#include "level/SavedKeys.h"
#include "platform/animation/Animation.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Ui.h"
#include "screens/MainSuperPower.h"

namespace shackle {
namespace {

// Checks the power offer twice: as a panel built by hand, whose card is taken through FreeButton,
// and as the panel inside the hub's template, where only the wiring is read. SetUp supplies what
// both share: the game's assets, a log of vibrations and a minimal hub object. Objects are built
// inactive and switched on last, so their components start with the fields and tag already set.
class OfferPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::UseGameAssets(engine));
    engine.Service<OutsideService>().SetObserver(&haptics);
    // Vibration is switched on in the saved settings because the test expects one Light pulse when
    // the card is taken.
    Saved(engine).SetInt(keys::kVibrate, 1);
    SceneObject& hubObject = engine.CreateObject("Hub");
    hubObject.SetActive(false);
    hubObject.SetTag("MainGame");
    hubObject.AddComponent<MainGame>().SceneGuide = true;
    hubObject.SetActive(true);
  }

  Engine engine{7};
  testing::HapticLog haptics;
};

TEST_F(OfferPanel, TakingTheCardEquipsItsPowerAndOffersToContinue) {
  SceneObject& panel = engine.CreateObject("Panel");
  panel.SetActive(false);
  SceneObject& card = engine.CreateObject("Card", &panel);
  auto& picture = card.AddComponent<UiImage>();
  auto& sway = card.AddComponent<Animator>();
  SceneObject& take = engine.CreateObject("Take", &panel);
  SceneObject& next = engine.CreateObject("Continue", &panel);
  next.SetActive(false);
  panel.AddComponent<AudioSource>();
  auto& offer = panel.AddComponent<MainSuperPower>();
  offer.Card = card;
  offer.ButtonFree = take;
  offer.ButtonContinue = next;
  offer.Clip_UI = LoadClip(engine, "Audio/Clip_UI");
  panel.SetActive(true);
  // The test never sets MG; the panel has to find the hub by itself when it becomes active, so
  // SetUp must have made the hub first.
  ASSERT_TRUE(offer.MG);

  offer.FreeButton("CYCLOPS");
  EXPECT_EQ(Saved(engine).GetInt(keys::kCyclops), 1);
  // Taking one power must leave the others at 0. The names are compared as std::string because
  // comparing two char pointers would compare addresses.
  for (const char* other : keys::kPowerKeys)
    if (std::string(other) != "CYCLOPS") EXPECT_EQ(Saved(engine).GetInt(other), 0) << other;
  EXPECT_EQ(picture.Tint, offer.Color_TurnOff_Card);
  EXPECT_FALSE(sway.Enabled());
  EXPECT_FALSE(take.ActiveSelf());
  EXPECT_TRUE(next.ActiveSelf());
  EXPECT_EQ(haptics.pulses, std::vector<std::string>{"Light"});
  EXPECT_TRUE(offer.AS->IsPlaying());
}

// The hub's template carries the panel: its parts are wired, the take button names a power key and
// the continue button waits hidden.
TEST_F(OfferPanel, TheShippedPanelIsWiredToItsPower) {
  std::string error;
  // The template is only inspected, never played, so the checks cover its stored state: the take
  // button on, the continue button off.
  SceneObject* hubTemplate = engine.FindTemplate("level/MainGame", error);
  ASSERT_NE(hubTemplate, nullptr) << error;
  const MainGame* hub = hubTemplate->GetComponent<MainGame>();
  ASSERT_TRUE(hub && hub->PanelSuperPower);
  const auto* offer = hub->PanelSuperPower->GetComponent<MainSuperPower>();
  ASSERT_NE(offer, nullptr);
  ASSERT_TRUE(offer->Card && offer->ButtonFree && offer->ButtonContinue);
  EXPECT_NE(offer->Card->GetComponent<UiImage>(), nullptr);
  EXPECT_NE(offer->Card->GetComponent<Animator>(), nullptr);
  EXPECT_TRUE(offer->ButtonFree->ActiveSelf());
  EXPECT_FALSE(offer->ButtonContinue->ActiveSelf());
  const auto* take = offer->ButtonFree->GetComponent<Button>();
  ASSERT_TRUE(take && take->OnClick.size() == 1);
  EXPECT_EQ(take->OnClick[0].Operation, "FreeButton");
  // The click's argument is a variant, and get_if gives null if it holds something other than a
  // string. FreeButton uses that string as the saved key, so it must be one of kPowerKeys.
  const auto* power = std::get_if<std::string>(&take->OnClick[0].Argument);
  ASSERT_NE(power, nullptr);
  EXPECT_NE(std::find(keys::kPowerKeys.begin(), keys::kPowerKeys.end(), *power), keys::kPowerKeys.end()) << *power;
  const auto* next = offer->ButtonContinue->GetComponent<Button>();
  ASSERT_TRUE(next && next->OnClick.size() == 1);
  EXPECT_EQ(next->OnClick[0].Operation, "Continue");
}

}  // namespace
}  // namespace shackle
