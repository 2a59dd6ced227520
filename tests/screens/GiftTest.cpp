// The progress gifts inside a running game: which panels a win brings, the filling bar, the video that
// opens the box, what the reveal grants and selects, the burst, and the hand-over to the boss
// announcement when the panels close.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HubFixture.h"
#include "level/TimerAds.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/Ui.h"
#include "screens/MainGift.h"

namespace shackle::hubtest {
namespace {

// Boots a running game, wins its level and checks the gift panels through the hub's references,
// the saved keys and the recorded events. Tests seed the store with Boot so that a single win
// reaches the wanted point; the usual path is then Win, UntilBoxShows, Open, and last Collect or
// NoThanks. Closing a panel destroys it within the next frames, so a MainGift reference is good
// only until the run that follows Collect or NoThanks, and values compared later are copied
// beforehand. A test that boots more than one game calls TearDown between them.
class Gifts : public HubTest {
 protected:
  // Gives null once the panel is destroyed, because its ObjectRef then tests false. The tests
  // dereference the result at once, so they must ask while the panel still exists.
  MainGift* Gift(const ObjectRef& panel) const { return panel ? panel->GetComponent<MainGift>() : nullptr; }
  MainGift* Clothes() const { return Gift(Hub()->GiftClothes); }
  MainGift* Balls() const { return Gift(Hub()->GiftBalls); }
  // Wins the level and waits for its panel (2 s) and a frame more.
  void Win() {
    Hub()->YouWin();
    RunFor(2.1);
  }
  // Waits for the bar to fill (it starts at the template's 60 %).
  void UntilBoxShows(MainGift& gift) {
    // Steps at most 720 frames, so a bar that never fills ends in a failure instead of an endless
    // loop.
    for (int i = 0; i < 60 * 12 && !Shown(gift.ButtonOpen); ++i) Frame();
    ASSERT_TRUE(Shown(gift.ButtonOpen));
  }
  // Opens the box with a watched video and waits for the reveal and its collect buttons.
  void OpenAndReveal(MainGift& gift) {
    UntilBoxShows(gift);
    // The ads must be ready, as they are after Boot without its second argument; otherwise Open
    // brings only a notice and nothing is revealed.
    gift.Open();
    RunFor(2.3);
  }
  // The hub's canvas is hidden by its target display, not by being switched off, so panels on it
  // still count as Shown while they are not drawn. Display 0 is the visible one.
  bool HubCanvasDrawn() const {
    SceneObject* canvas = engine_->FindWithTag("Canvas");
    return canvas && canvas->GetComponent<Canvas>()->TargetDisplay == 0;
  }
};

struct DueCase {
  const char* name;
  Keys before;
  bool clothes, balls;  // shown at the level end
  bool twoGifts;
  int clothesAfter, ballsAfter;
};

TEST_F(Gifts, AWinBringsTheGiftsWhoseProgressReachesItsPoint) {
  // A win adds one to each counter; clothes are due at 3, balls at 4, and an absent key counts as
  // 0. With 2 and 3 saved both fall due, yet only the clothes panel shows and DoubleGift remembers
  // the other. A counter already at its point stays there, so the last row ends at 3, not 4.
  const DueCase cases[] = {
      {"neither", {}, false, false, false, 1, 1},
      {"clothes at the third win", {{"ProgressGiftClothes", 2}, {"ProgressGiftBalls", 2}}, true, false, false, 3, 3},
      {"balls at the fourth win", {{"ProgressGiftClothes", 1}, {"ProgressGiftBalls", 3}}, false, true, false, 2, 4},
      {"both, the clothes first", {{"ProgressGiftClothes", 2}, {"ProgressGiftBalls", 3}}, true, false, true, 3, 4},
      {"an unseen gift waits at its point", {{"ProgressGiftClothes", 3}}, true, false, false, 3, 1},
  };
  for (const DueCase& c : cases) {
    SCOPED_TRACE(c.name);
    Boot(c.before, false);
    Win();
    EXPECT_EQ(Shown(Hub()->GiftClothes), c.clothes);
    EXPECT_EQ(Shown(Hub()->GiftBalls), c.balls);
    EXPECT_EQ(Hub()->DoubleGift, c.twoGifts);
    EXPECT_EQ(Store().GetInt("ProgressGiftClothes"), c.clothesAfter);
    EXPECT_EQ(Store().GetInt("ProgressGiftBalls"), c.ballsAfter);
    // The level-complete panel stays under the gift, behind the hidden hub canvas.
    EXPECT_TRUE(Shown(Hub()->LevelComplete));
    Frame();
    EXPECT_EQ(HubCanvasDrawn(), !(c.clothes || c.balls));
    // Ends this row's game before the next Boot. GoogleTest calls TearDown again after the body,
    // so it has to bear a second call.
    TearDown();
  }
}

TEST_F(Gifts, ABonusShopEndShowsNoGiftAndKeepsItDue) {
  // This win is the sixth on the BonusShop counter, which opens the shop in the gift's place. The
  // clothes counter still rises from 2 to 3.
  Boot({{"ProgressGiftClothes", 2}, {"BonusShop", 5}}, false);
  Win();
  EXPECT_TRUE(Shown(Hub()->PanelBonusShop));
  EXPECT_FALSE(Shown(Hub()->GiftClothes));
  EXPECT_EQ(Store().GetInt("ProgressGiftClothes"), 3) << "due, and kept for the next level end";
}

TEST_F(Gifts, TheBarFillsAtATenthASecondThenShowsTheBoxAndItsButtons) {
  Boot({{"ProgressGiftClothes", 2}, {"ProgressLevel", 6}}, false);
  Mark();
  Win();
  MainGift& gift = *Clothes();
  std::vector<std::string> sent = DesignNames();
  // Searched for instead of compared as the whole list, so other events of the win do not matter.
  // The 6 at its end is the saved ProgressLevel.
  EXPECT_NE(std::find(sent.begin(), sent.end(), "Rewarded:ProgressionUnlockClothesSuggested:6"), sent.end());
  EXPECT_EQ(Store().GetInt("CloseGiftClothes"), 0) << "open";
  EXPECT_FALSE(Shown(gift.GiftBox));
  EXPECT_FALSE(Shown(gift.ButtonOpen));
  // From 60 %: about 3.9 s to 99 %.
  RunFor(2.0);
  // Two seconds at ten points a second add 20 to the starting 60; 79 and 80 both pass, so the
  // check does not hang on one frame or on rounding.
  const std::string shown = gift.GiftPercentage->GetText();
  EXPECT_TRUE(shown == "79 %" || shown == "80 %") << shown;
  EXPECT_FALSE(Shown(gift.ButtonOpen));
  RunFor(2.0);
  EXPECT_TRUE(Shown(gift.GiftBox));
  EXPECT_TRUE(Shown(gift.ButtonOpen));
  EXPECT_TRUE(Shown(gift.ButtonNoThanksOpen));
  EXPECT_FALSE(Shown(gift.GiftProgress));
  EXPECT_FALSE(gift.CountProgress);
}

TEST_F(Gifts, OnlyAWatchedVideoOpensTheBox) {
  Boot({{"ProgressGiftClothes", 2}}, false);
  Win();
  MainGift& gift = *Clothes();
  UntilBoxShows(gift);
  Mark();
  gift.Open();
  RunFor(2.5);
  EXPECT_EQ(gift.Revealed(), nullptr);
  EXPECT_FALSE(gift.GiftIsOpen);
  EXPECT_TRUE(Shown(gift.ButtonOpen)) << "the player may press again";
  EXPECT_FALSE(TraceOf("notice").empty());
  Outside().Readiness().SetAllReady(true);
  gift.Open();
  // The open state and the hidden button are checked right after the press, the item only 0.2 s
  // later, when the box has had time to burst.
  RunFor(0.05);
  EXPECT_TRUE(gift.GiftIsOpen);
  EXPECT_FALSE(Shown(gift.ButtonOpen));
  RunFor(0.2);
  ASSERT_NE(gift.Revealed(), nullptr);
}

TEST_F(Gifts, TheRevealGrantsTheFirstUnownedItemAndCollectingSelectsIt) {
  // With 02 owned, the first free item is 03, at index 1 of the gift's list, and the count of
  // collected clothes goes from 1 to 2.
  Boot({{"ProgressGiftClothes", 2}, {"AllItemClothes02", 1}, {"CollectNumberOfClothes", 1}, {"Clothes", 1}});
  Win();
  MainGift& gift = *Clothes();
  OpenAndReveal(gift);
  ASSERT_NE(gift.Revealed(), nullptr);
  EXPECT_EQ(gift.Revealed()->Name(), "03");
  EXPECT_TRUE(gift.Revealed()->ActiveInHierarchy());
  EXPECT_EQ(Store().GetInt("AllItemClothes03"), 1);
  EXPECT_EQ(Store().GetInt("CollectNumberOfClothes"), 2);
  EXPECT_EQ(gift.TextGift->GetText(), gift.Text_Gift[0]);
  EXPECT_TRUE(Shown(gift.AllButtonCollect[0]));
  EXPECT_FALSE(Shown(gift.AllButtonCollect[1]));
  EXPECT_TRUE(Shown(gift.ButtonNoThanksCollect));
  EXPECT_EQ(Store().GetInt("Clothes"), 1) << "revealed, not yet chosen";
  // The Clothes key holds the item's index in the store, which this table gives for gift index 1.
  // It is read before Collect because the panel does not outlive the run after it.
  const int storeIndex = gift.CollectLength_Clothes[1];
  Mark();
  gift.Collect(0);
  RunFor(0.1);  // the panel is gone from here on
  EXPECT_EQ(Store().GetInt("Clothes"), storeIndex);
  EXPECT_EQ(DesignNames(), std::vector<std::string>{"Clicked:CollectCloth"});
  EXPECT_FALSE(Hub()->GiftClothes) << "the panel is destroyed";
  EXPECT_EQ(Store().GetInt("ProgressGiftClothes"), 0);
  EXPECT_EQ(Store().GetInt("CloseGiftClothes"), 1);
  EXPECT_TRUE(HubCanvasDrawn());
  EXPECT_FALSE(Shown(Hub()->LevelToBoss));
}

TEST_F(Gifts, TheCollectedOutfitIsWornInTheNextLevel) {
  Boot({{"ProgressGiftClothes", 2}, {"AllItemClothes02", 1}, {"Clothes", 0}});
  Win();
  MainGift& gift = *Clothes();
  OpenAndReveal(gift);
  ASSERT_NE(gift.Revealed(), nullptr);
  const Color shown = gift.Revealed()->GetComponent<CharacterRenderer>()->PartColor("Body");
  ASSERT_NE(Hub()->Character, nullptr);
  // Without this difference the last colour check would pass even if the new outfit were never put
  // on.
  ASSERT_NE(Hub()->Character->GetComponent<CharacterRenderer>()->PartColor("Body"), shown) << "not worn yet";
  gift.Collect(0);
  RunFor(0.1);
  Hub()->NextLevel();
  RunFor(0.5);
  ASSERT_NE(Hub(), nullptr);
  ASSERT_NE(Hub()->Character, nullptr);
  EXPECT_EQ(Hub()->Character->GetComponent<CharacterRenderer>()->PartColor("Body"), shown);
  EXPECT_EQ(Store().GetInt("ProgressLevel"), 2);
}

TEST_F(Gifts, ABallGiftSelectsItsStoreIndexAndVibrates) {
  Boot({{"ProgressGiftBalls", 3}, {"Vibrate", 1}});
  Win();
  MainGift& gift = *Balls();
  // Marked after the win, so Haptics() below holds only what opening the box brings.
  Mark();
  OpenAndReveal(gift);
  ASSERT_NE(gift.Revealed(), nullptr);
  EXPECT_EQ(gift.Revealed()->Name(), "02");
  EXPECT_EQ(Haptics(), std::vector<std::string>{"Vibrate"});
  gift.Collect(0);  // another group's button does nothing
  EXPECT_EQ(Store().GetInt("Balls"), 0);
  const int storeIndex = gift.CollectLength_Balls[0];
  gift.Collect(1);
  EXPECT_EQ(Store().GetInt("Balls"), storeIndex);
  EXPECT_EQ(Store().GetInt("AllItemBalls02"), 1);
  EXPECT_EQ(Store().GetInt("ProgressGiftBalls"), 0);
}

TEST_F(Gifts, ASecondPaidVideoDoesNotOpenTheBoxAgain) {
  Boot({{"ProgressGiftClothes", 2}});
  Win();
  MainGift& gift = *Clothes();
  OpenAndReveal(gift);
  ASSERT_NE(gift.Revealed(), nullptr);
  gift.Open();
  // Stands in for a second video watched to its end. If the box opened again, the search would
  // find 02 owned, grant 03 and raise the count to 2.
  TimerAds::Instance(*engine_)->RewardedVideoAdClosed = true;
  RunFor(2.5);
  EXPECT_EQ(Store().GetInt("CollectNumberOfClothes"), 1);
  EXPECT_EQ(Store().GetInt("AllItemClothes03"), 0);
}

TEST_F(Gifts, WithEveryItemOwnedTheBoxBurstsEmptyAndOnlyTheDismissRemains) {
  Keys keys{{"ProgressGiftClothes", 2}, {"CollectNumberOfClothes", 5}};
  // Owns all five items a clothes gift can give, so the search for a free one finds nothing and
  // the count stays at 5.
  for (const char* name : {"02", "03", "04", "05", "06"}) keys[std::string("AllItemClothes") + name] = 1;
  Boot(keys);
  Win();
  MainGift& gift = *Clothes();
  OpenAndReveal(gift);
  EXPECT_EQ(gift.Revealed(), nullptr);
  EXPECT_TRUE(gift.RotateObject[0]);
  for (const ObjectRef& button : gift.AllButtonCollect) EXPECT_FALSE(Shown(button));
  EXPECT_TRUE(Shown(gift.ButtonNoThanksCollect));
  EXPECT_EQ(Store().GetInt("CollectNumberOfClothes"), 5);
  Mark();
  gift.NoThanks();
  // The event's name tells whether the box was open when the gift was dismissed: AfterOpen here,
  // BeforeOpen if the player leaves at the closed box.
  EXPECT_EQ(DesignNames(), std::vector<std::string>{"Clicked:No Thanks AfterOpen Gift"});
  EXPECT_EQ(Store().GetInt("ProgressGiftClothes"), 0);
}

TEST_F(Gifts, DismissingBeforeOpeningGrantsNothingAndSpendsTheGift) {
  Boot({{"ProgressGiftClothes", 2}, {"Clothes", 0}});
  Win();
  MainGift& gift = *Clothes();
  UntilBoxShows(gift);
  Mark();
  gift.NoThanks();
  RunFor(0.1);
  EXPECT_EQ(DesignNames(), std::vector<std::string>{"Clicked:No Thanks BeforeOpen Gift"});
  EXPECT_EQ(Store().GetInt("AllItemClothes02"), 0);
  EXPECT_EQ(Store().GetInt("Clothes"), 0);
  // The counter restarts although nothing was granted, so the next clothes gift is three wins
  // away.
  EXPECT_EQ(Store().GetInt("ProgressGiftClothes"), 0);
  EXPECT_FALSE(Hub()->GiftClothes);
}

TEST_F(Gifts, TheBurstThrowsTheFragmentsAsBodiesAndHidesTheClosedBox) {
  Boot({{"ProgressGiftClothes", 2}});
  Win();
  MainGift& gift = *Clothes();
  UntilBoxShows(gift);
  SceneObject* pieces = gift.GiftBox->Children()[0];
  // ObjectRefs are kept, not plain pointers, because the fragments are destroyed later and the
  // last check has to see the reference turn empty.
  std::vector<ObjectRef> all(pieces->Children().begin(), pieces->Children().end());
  ASSERT_GT(all.size(), 3u);
  Vector3 scale = all[3]->LocalScale();
  gift.Open();
  RunFor(0.15);
  // The first three children make up the closed box and are switched off; those from index 3 on
  // are the fragments, halved in size and given a Body.
  for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(all[i]->ActiveSelf()) << i;
  ASSERT_TRUE(all[3]);
  EXPECT_TRUE(all[3]->ActiveInHierarchy());
  EXPECT_NEAR(all[3]->LocalScale().x, scale.x * 0.5f, 1e-4f);
  ASSERT_NE(all[3]->GetComponent<Body>(), nullptr);
  Vector3 start = all[3]->Position();
  RunFor(0.2);
  EXPECT_GT(all[3]->Position().y, start.y) << "thrown upward";
  RunFor(3.0);
  EXPECT_FALSE(all[3]) << "gone after a few seconds";
}

TEST_F(Gifts, ACarGiftWalksOnFromTheLastCarAGiftGave) {
  Boot({{"ProgressGiftClothes", 2}, {"LengthGiftCars", 1}, {"AllItemCars03", 1}});
  // The clothes panel set up as a car panel, its items named as the store's cars.
  MainGift& gift = *Clothes();
  // Set before the win, while the panel is still hidden. The hub goes on choosing the panel by
  // ProgressGiftClothes, but what it grants and which keys it writes follow GiftGroup.
  gift.GiftGroup = MainGift::kCars;
  gift.AllCars = gift.AllBalls;  // objects named 02..06
  Win();
  OpenAndReveal(gift);
  ASSERT_NE(gift.Revealed(), nullptr);
  EXPECT_EQ(gift.Revealed()->Name(), "04") << "02 lies before the walk's start and 03 is owned";
  // The saved start moves one past the item given: the walk begins at index 1, passes the owned
  // 03, gives 04 at index 2 and stores 3.
  EXPECT_EQ(Store().GetInt("LengthGiftCars"), 3);
  EXPECT_EQ(Store().GetInt("AllItemCars04"), 1);
  EXPECT_EQ(Store().GetInt("CollectNumberOfCars"), 1);
  EXPECT_TRUE(Shown(gift.AllButtonCollect[2]));
  gift.Collect(2);
  EXPECT_EQ(Store().GetInt("Cars"), 3);
}

TEST_F(Gifts, ClosingHandsOnToTheBossAnnouncementAfterTheLastGift) {
  // One gift at the fifth win: its closing announces the boss.
  Boot({{"ProgressGiftClothes", 2}, {"BossFight", 4}});
  Win();
  EXPECT_FALSE(Shown(Hub()->LevelToBoss));
  Clothes()->NoThanks();
  EXPECT_TRUE(Shown(Hub()->LevelToBoss));
  EXPECT_TRUE(Hub()->BossFighter);
  TearDown();

  // Both gifts: the first closed clears DoubleGift and brings the second, which announces.
  Boot({{"ProgressGiftClothes", 2}, {"ProgressGiftBalls", 3}, {"BossFight", 4}});
  Win();
  ASSERT_TRUE(Hub()->DoubleGift);
  ASSERT_FALSE(Shown(Hub()->GiftBalls));
  Clothes()->NoThanks();
  EXPECT_FALSE(Hub()->DoubleGift);
  EXPECT_TRUE(Shown(Hub()->GiftBalls));
  EXPECT_FALSE(Shown(Hub()->LevelToBoss));
  // Lets the first panel's closing run its course before the canvas is checked, as that closing
  // must not bring the canvas back.
  RunFor(0.1);
  EXPECT_FALSE(HubCanvasDrawn()) << "the second gift keeps the hub's canvas hidden";
  Balls()->NoThanks();
  EXPECT_TRUE(Shown(Hub()->LevelToBoss));
  RunFor(0.1);
  EXPECT_TRUE(HubCanvasDrawn());
}

TEST_F(Gifts, AGiftDueInASceneWithoutItsPanelLetsTheBossThrough) {
  Boot({{"ProgressGiftClothes", 2}, {"BossFight", 4}});
  engine_->Destroy(Hub()->GiftClothes.Get());
  // A frame passes before the win, so the hub meets the due gift with its panel already gone. The
  // boss, at its fifth win, must not wait for a panel that cannot close.
  Frame();
  Win();
  EXPECT_TRUE(Shown(Hub()->LevelToBoss));
}

}  // namespace
}  // namespace shackle::hubtest
