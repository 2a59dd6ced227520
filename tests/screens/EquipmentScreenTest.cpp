// The equipment screen inside a running game: the hub opens it at level start when "ChooseEquipment"
// is 1, and the test takes cards, re-spins and continues through the screen's own operations, then
// reads the cards, the saved progress and the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "HubFixture.h"
#include "level/TimerAds.h"
#include "player/ModeRotationBall.h"
#include "screens/MainChooseEquipment.h"

namespace shackle::hubtest {
namespace {

class EquipmentScreen : public HubTest {
 protected:
  // A launch at a level whose menu gives way to the equipment screen.
  void Open(Keys keys, bool ready = true, const std::map<std::string, RemoteValue>& remote = {}) {
    keys.emplace("ChooseEquipment", 1);
    Boot(keys, ready, remote);
    ASSERT_NE(Screen(), nullptr);
    ASSERT_TRUE(Shown(Hub()->PanelChooseEquipment));
  }
  MainChooseEquipment* Screen() const {
    return Hub() && Hub()->PanelChooseEquipment ? Hub()->PanelChooseEquipment->GetComponent<MainChooseEquipment>()
                                                 : nullptr;
  }
  // Runs until the cards have settled (at most a spin and a little more).
  void Settle() {
    for (int i = 0; i < 120 && Screen()->Spinning(); ++i) Frame();
    ASSERT_FALSE(Screen()->Spinning());
  }
  std::vector<std::string> Offers() const { return Screen()->NamePowerSelected; }
  static std::string Picture(const SceneObject* object) {
    const auto* image = object ? object->GetComponent<UiImage>() : nullptr;
    return image ? image->Sprite : "";
  }
  int Flag(const std::string& name) { return Store().GetInt(name); }
  int FlagsSet() {
    int set = 0;
    for (const std::string& flag : MainChooseEquipment::PowerFlags()) set += Flag(flag);
    return set;
  }
  // A re-spin bought with its video, run to the new settle.
  void Respin() {
    Screen()->Reroll();
    Frame();
    Frame();
    ASSERT_TRUE(Screen()->Spinning());
    Settle();
  }
};

// The cards cover the joystick, so a finger cannot start the level behind them; neither can the arrow
// keys or a gamepad, which drive the same joystick.
TEST_F(EquipmentScreen, TheKeyboardAndTheGamepadDoNotStartTheLevelBehindTheCards) {
  Open({});
  Settle();
  Input& input = engine_->Service<Input>();
  input.SetStick({0, 1});
  for (int i = 0; i < 30; ++i) Frame();
  input.PressKey("left");
  for (int i = 0; i < 30; ++i) Frame();
  input.ReleaseKey("left");
  input.SetStick({});
  EXPECT_FALSE(Hub()->StartGame);
  auto names = DesignNames();
  EXPECT_EQ(std::find(names.begin(), names.end(), "Clicked:Drag To Move"), names.end());
  EXPECT_TRUE(Shown(Hub()->PanelChooseEquipment));
}

TEST_F(EquipmentScreen, OpeningClearsEveryFlagAndTheCardsSettleAfterTheirSpin) {
  Open({{"TWO BALLS", 1}, {"CYCLOPS", 1}, {"SHURIKEN", 1}, {"Length_ChooseEquipment_01", 1},
        {"Length_ChooseEquipment_03", 1}});
  MainChooseEquipment& screen = *Screen();
  EXPECT_EQ(FlagsSet(), 0);
  EXPECT_EQ(Store().GetInt("ChooseEquipment_IsOpen"), 1);
  EXPECT_FALSE(Shown(Hub()->PanelMainMenu));
  auto names = DesignNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "Rewarded:REROLL Extra Bonus:Suggested:1"), names.end());

  // While spinning the cards flash pictures and no card can be taken.
  std::set<std::string> flashed;
  for (int i = 0; i < 50; ++i) {
    Frame();
    flashed.insert(Picture(screen.CardOf(1)));
  }
  EXPECT_TRUE(screen.Spinning());
  EXPECT_GE(flashed.size(), 3u);
  for (int slot = 0; slot < 3; ++slot) EXPECT_FALSE(Shown(screen.ButtonOf(slot))) << slot;
  screen.FreeButton(0);
  EXPECT_EQ(FlagsSet(), 0);

  // 1.3 s after opening they settle: slot 1 and 3 on their saved rotation, slot 2 on the money card.
  RunFor(0.45);
  ASSERT_FALSE(screen.Spinning());
  EXPECT_EQ(Offers(), (std::vector<std::string>{"TWO BALLS", "MONEY", "SPEED UP"}));
  EXPECT_EQ(Picture(screen.CardOf(0)), "power_two_balls");
  EXPECT_EQ(Picture(screen.CardOf(1)), "power_money");
  EXPECT_EQ(Picture(screen.CardOf(2)), "power_speed_up");
  for (int slot = 0; slot < 3; ++slot) EXPECT_TRUE(Shown(screen.ButtonOf(slot))) << slot;
  EXPECT_EQ(Store().GetInt("LengthPower_01"), 1);
  EXPECT_EQ(Store().GetInt("LengthPower_03"), 1);
  // Three open cards and a re-spin video: the re-spin button shows; Continue waits for a take.
  EXPECT_TRUE(Shown(screen.Button_Reroll));
  EXPECT_FALSE(Shown(screen.Button_Continue));
}

TEST_F(EquipmentScreen, SlotsOneAndThreeStepThroughTheirUnlockedPowersOnePerSettle) {
  Open({{"Length_ChooseEquipment_01", 1}, {"Length_ChooseEquipment_03", 1}});
  Settle();
  Screen()->FreeButton(1);  // the money card goes; slots 1 and 3 stay open
  std::vector<std::string> slot1{Offers()[0]}, slot3{Offers()[2]};
  for (int i = 0; i < 3; ++i) {
    Respin();
    slot1.push_back(Offers()[0]);
    slot3.push_back(Offers()[2]);
    // Two open cards toggle the re-spin button twice: it ends hidden.
    EXPECT_FALSE(Shown(Screen()->Button_Reroll));
  }
  EXPECT_EQ(slot1, (std::vector<std::string>{"TWO BALLS", "LONG ROPE", "TWO BALLS", "LONG ROPE"}));
  EXPECT_EQ(slot3, (std::vector<std::string>{"SPEED UP", "HIDE UP", "SPEED UP", "HIDE UP"}));

  // The bonus shop sets the next index from outside: the next settle offers that entry.
  Store().SetInt("LengthPower_01", 3);
  Store().SetInt("Length_ChooseEquipment_01", 3);
  Respin();
  EXPECT_EQ(Offers()[0], "CYCLOPS");
  EXPECT_EQ(Store().GetInt("LengthPower_01"), 0);
  // A taken card keeps its offer through re-spins.
  EXPECT_EQ(Offers()[1], "MONEY");
  EXPECT_EQ(Screen()->CardOf(1)->Name(), "TurnOff");
}

TEST_F(EquipmentScreen, CardsNeverOfferAPowerTwiceAndEveryPowerComesRound) {
  Open({{"Length_ChooseEquipment_01", 3}, {"Length_ChooseEquipment_03", 2}});
  Settle();
  std::set<std::string> seen;
  for (int settle = 0; settle < 12; ++settle) {
    std::vector<std::string> offers = Offers();
    std::set<std::string> distinct(offers.begin(), offers.end());
    EXPECT_EQ(distinct.size(), 3u) << offers[0] << ", " << offers[1] << ", " << offers[2];
    seen.insert(offers.begin(), offers.end());
    Respin();
  }
  std::set<std::string> every(MainChooseEquipment::PowerFlags().begin(), MainChooseEquipment::PowerFlags().end());
  every.insert("MONEY");
  EXPECT_EQ(seen, every);
}

// The first take is free; what happens to the other cards depends on whether a card video is ready.
struct TakeCase {
  const char* name;
  bool cardVideo;
};

class FirstTake : public EquipmentScreen, public ::testing::WithParamInterface<TakeCase> {};

TEST_P(FirstTake, GrantsThePowerAndKeepsOrLosesTheOtherCards) {
  Open({{"Vibrate", 1}});
  Settle();
  Outside().Readiness().SetReady("dj_kwpd", GetParam().cardVideo);
  Mark();
  MainChooseEquipment& screen = *Screen();
  SceneObject* taken = screen.CardOf(0);
  screen.FreeButton(0);

  EXPECT_EQ(Flag("TWO BALLS"), 1);
  EXPECT_EQ(FlagsSet(), 1);
  EXPECT_TRUE(screen.Switch_Button_Free);
  EXPECT_TRUE(Shown(screen.Button_Continue));
  EXPECT_EQ(taken->Name(), "TurnOff");
  EXPECT_FALSE(Shown(taken->Child(0)));  // the card's decoration goes with the take
  EXPECT_EQ(taken->GetComponent<UiImage>()->Tint, screen.Color_TurnOff_Card);
  std::vector<std::string> events = DesignNames();
  EXPECT_NE(std::find(events.begin(), events.end(), "Clicked:ExtraStartBonus:0"), events.end());
  long suggested = std::count(events.begin(), events.end(), "Rewarded:ExtraStartBonus:1:Suggested:1");
  for (int slot : {1, 2}) {
    SceneObject* button = screen.ButtonOf(slot);
    if (GetParam().cardVideo) {
      EXPECT_TRUE(Shown(button)) << slot;
      EXPECT_EQ(Picture(button), "button_video") << slot;
      EXPECT_NE(screen.CardOf(slot)->Name(), "TurnOff") << slot;
    } else {
      EXPECT_FALSE(Shown(button)) << slot;
      EXPECT_EQ(screen.CardOf(slot)->Name(), "TurnOff") << slot;
    }
  }
  EXPECT_EQ(suggested, GetParam().cardVideo ? 2 : 0);
  // A taken card cannot be taken again, free or paid.
  screen.FreeButton(0);
  RunFor(0.1);
  EXPECT_EQ(screen.LengthExtraStartBonus, 1);
}

INSTANTIATE_TEST_SUITE_P(Cards, FirstTake,
                         ::testing::Values(TakeCase{"WithCardVideo", true}, TakeCase{"WithoutCardVideo", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EquipmentScreen, FurtherCardsArePaidByAVideoAndGrantedOnTheNextFrame) {
  Open({{"Money", 1000}});
  Settle();
  MainChooseEquipment& screen = *Screen();
  screen.FreeButton(0);
  Mark();
  screen.FreeButton(2);
  // The callback only sets flags; the grant waits for the screen's next frame.
  EXPECT_EQ(Flag("SPEED UP"), 0);
  EXPECT_EQ(screen.LengthExtraStartBonus, 2);
  Frame();
  EXPECT_EQ(Flag("SPEED UP"), 1);
  EXPECT_FALSE(screen.Button_Free_IsPressed);
  EXPECT_FALSE(TimerAds::Instance(*engine_)->RewardedVideoAdClosed);
  EXPECT_FALSE(Shown(screen.Button_Reroll));
  std::vector<std::string> videos;
  for (const auto& line : TraceOf("ad"))
    if (line.contains("placement") && line["placement"].get<std::string>().ends_with("_kwpd"))
      videos.push_back(line["placement"].get<std::string>());
  EXPECT_EQ(videos, std::vector<std::string>{"dj_kwpd"});

  // The money card pays 300 to 1499 coins, sets no flag and bursts ten coins that count it up.
  screen.FreeButton(1);
  Frame();
  int money = Store().GetInt("Money");
  EXPECT_GE(money, 1300);
  EXPECT_LE(money, 2499);
  EXPECT_EQ(FlagsSet(), 2);
  RunFor(0.15);
  EXPECT_EQ(screen.ListFX_Money.size(), 10u);
  RunFor(4.0);
  EXPECT_FALSE(screen.CountMoney);
  EXPECT_EQ(screen.Money->Content, std::to_string(money));
}

TEST_F(EquipmentScreen, ClothesModeOffersTheFirstOutfitNotOwnedInSlotOne) {
  Open({{"AllItemClothes02", 1}, {"CollectNumberOfClothes", 1}, {"TWO BALLS", 1}}, true,
       {{"B_META_GATCH_SKINS", RemoteValue(true)}});
  MainChooseEquipment& screen = *Screen();
  ASSERT_TRUE(screen.ClothesMode());
  EXPECT_FALSE(Shown(screen.AllCard[0]));
  EXPECT_TRUE(Shown(screen.Card_Skin));
  Settle();
  EXPECT_EQ(Picture(screen.CardOf(0)), "outfit_2");
  EXPECT_EQ(screen.Length_SkinSelected, 1);
  EXPECT_TRUE(Shown(screen.ButtonFree_Skin));
  EXPECT_FALSE(Shown(screen.AllButtonFree[0]));
  // The power card behind the clothes card never settles and cannot be taken.
  EXPECT_EQ(Offers()[0], "");
  screen.FreeButton(0);
  EXPECT_FALSE(screen.Switch_Button_Free);

  screen.FreeButtonSkin();
  EXPECT_EQ(Store().GetInt("Clothes"), 2);
  EXPECT_EQ(Store().GetInt("AllItemClothes03"), 1);
  EXPECT_EQ(Store().GetInt("CollectNumberOfClothes"), 2);
  EXPECT_EQ(FlagsSet(), 0);
  EXPECT_EQ(screen.Card_Skin->Name(), "TurnOff");
  EXPECT_TRUE(Shown(screen.Button_Continue));
  for (int slot : {1, 2}) EXPECT_EQ(Picture(screen.ButtonOf(slot)), "button_video") << slot;
}

TEST_F(EquipmentScreen, WithEveryOutfitOwnedSlotOneStaysAPowerCard) {
  Keys keys{{"Length_ChooseEquipment_01", 1}, {"CollectNumberOfClothes", 5}};
  for (const char* outfit : {"02", "03", "04", "05", "06"}) keys.emplace(std::string("AllItemClothes") + outfit, 1);
  Open(keys, true, {{"B_META_GATCH_SKINS", RemoteValue(true)}});
  MainChooseEquipment& screen = *Screen();
  EXPECT_FALSE(screen.ClothesMode());
  EXPECT_FALSE(Shown(screen.Card_Skin));
  Settle();
  EXPECT_EQ(Offers()[0], "TWO BALLS");
  screen.FreeButton(0);
  EXPECT_EQ(Flag("TWO BALLS"), 1);
  EXPECT_EQ(Store().GetInt("CollectNumberOfClothes"), 5);
}

TEST_F(EquipmentScreen, ClothesCardWithoutAVideoSaysSoOnceWhileItsButtonShakes) {
  Open({{"Vibrate", 1}}, true, {{"B_META_GATCH_SKINS", RemoteValue(true)}});
  Settle();
  MainChooseEquipment& screen = *Screen();
  screen.FreeButton(1);  // the free pick goes to the money card
  Outside().Readiness().SetReady("rewarded_video", false);
  Mark();
  // The refusal texts standing beside the clothes card.
  auto texts = [&] {
    std::vector<SceneObject*> found;
    SceneObject* cards = screen.Card_Skin->Parent();
    for (int i = 0; i < cards->ChildCount(); ++i)
      if (SceneObject* child = cards->Child(i); child->Name() == "FXText" && !child->IsDestroying()) found.push_back(child);
    return found;
  };
  auto refusals = [&] {
    int count = 0;
    for (SceneObject* text : texts())
      if (text->GetComponent<Text>()->Content == "NO REWARD ADS AVAILABLE !") ++count;
    return count;
  };
  screen.FreeButtonSkin();
  Frame();
  EXPECT_EQ(refusals(), 1);
  auto* shake = screen.ButtonFree_Skin->GetComponent<UiAnimator>();
  EXPECT_TRUE(shake->IsInState("Button Invalid"));
  EXPECT_EQ(Haptics(), std::vector<std::string>{"Medium"});
  SceneObject* text = texts().front();
  EXPECT_EQ(text->GetComponent<RectTransform>()->SizeDelta.x, screen.Card_Skin->GetComponent<RectTransform>()->SizeDelta.x);

  screen.FreeButtonSkin();  // still shaking: no second text
  Frame();
  EXPECT_EQ(refusals(), 1);
  RunFor(1.6);
  EXPECT_EQ(refusals(), 0);
  EXPECT_NE(screen.Card_Skin->Name(), "TurnOff");
  EXPECT_EQ(Store().GetInt("CollectNumberOfClothes"), 0);
}

// After the free pick every grant waits for a video: a card and the re-spin from the channel, the
// clothes card from the mediation service. Watched to the end, each pays once on the next frame; a
// skipped view pays nothing and the player is told.
struct ViewCase {
  const char* name;
  bool watched;
};

class PaidGrants : public EquipmentScreen, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(PaidGrants, PayOnlyForAVideoWatchedToTheEnd) {
  Open({{"Length_ChooseEquipment_03", 1}}, true, {{"B_META_GATCH_SKINS", RemoteValue(true)}});
  Settle();
  MainChooseEquipment& screen = *Screen();
  screen.FreeButton(1);  // the free pick: the money card
  const bool watched = GetParam().watched;
  Outside().Headless()->SetWatchedToTheEnd(watched);
  Mark();

  screen.FreeButton(2);
  RunFor(0.1);
  EXPECT_EQ(Flag("SPEED UP"), watched ? 1 : 0);
  screen.FreeButtonSkin();
  RunFor(0.1);
  EXPECT_EQ(Store().GetInt("CollectNumberOfClothes"), watched ? 1 : 0);
  EXPECT_EQ(screen.Card_Skin->Name() == "TurnOff", watched);
  EXPECT_FALSE(TimerAds::Instance(*engine_)->RewardedVideoAdClosed);
  // A second grant never comes from the same view.
  RunFor(0.5);
  EXPECT_EQ(Flag("SPEED UP"), watched ? 1 : 0);
  EXPECT_EQ(Store().GetInt("CollectNumberOfClothes"), watched ? 1 : 0);

  screen.Reroll();
  RunFor(0.1);
  EXPECT_EQ(screen.Spinning(), watched);
  std::vector<nlohmann::json> notices = TraceOf("notice");
  EXPECT_EQ(notices.size(), watched ? 0u : 3u);
}

INSTANTIATE_TEST_SUITE_P(Views, PaidGrants,
                         ::testing::Values(ViewCase{"Watched", true}, ViewCase{"Skipped", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EquipmentScreen, ContinueReloadsAndTheLevelStartsAtOnceWithTheChosenPower) {
  Open({});
  Settle();
  Screen()->FreeButton(0);
  ASSERT_EQ(Flag("TWO BALLS"), 1);
  Mark();
  Screen()->Continue();
  RunFor(0.5);
  ASSERT_NE(Hub(), nullptr);
  EXPECT_EQ(Scenes(), std::vector<std::string>{"World 1"});
  EXPECT_TRUE(Hub()->StartGame);
  EXPECT_FALSE(Shown(Hub()->PanelChooseEquipment));
  EXPECT_FALSE(Shown(Hub()->PanelMainMenu));
  EXPECT_EQ(Store().GetInt("ChooseEquipment_IsOpen"), 0);
  EXPECT_EQ(Store().GetInt("ChooseEquipment_Closed"), 1);
  EXPECT_EQ(Flag("TWO BALLS"), 1);
  EXPECT_NE(engine_->FindComponent<ModeRotationBall>(), nullptr);
  auto names = DesignNames();
  EXPECT_EQ(names.front(), "Clicked:ChooseEquipment_Continue");
}

}  // namespace
}  // namespace shackle::hubtest
