// The store in the real level scene: prices that grow with what is owned, buying a random locked
// item, selecting only owned items, the video for money, and the level that starts with the choice.
#include <algorithm>
#include <functional>

#include "HubFixture.h"
#include "level/TimerAds.h"
#include "platform/render/RenderComponents.h"
#include "screens/Store.h"

namespace shackle::hubtest {
namespace {

// The shop's component; inside the fixture "Store()" is the saved-progress store.
using StorePanel = shackle::Store;

// Each test opens the shop through the main menu's route and calls the panel's methods directly;
// only the last test goes through the pointer. Notices, DesignNames and TraceOf report what came
// after the latest Mark(), so a Mark() just before an action lets a test compare whole lists.
class StoreTest : public HubTest {
 protected:
  // Boots with the keys, then opens the shop from the main menu as its button does.
  StorePanel& Open(const Keys& keys) {
    Boot(keys);
    Hub()->Store();
    RunFor(0.05);
    store_ = Shop();
    return *store_;
  }
  // Looks the panel up through the hub on each call, so it also finds the new panel after the
  // level scene was loaded again; null when there is no hub, no panel or no component on it.
  StorePanel* Shop() const {
    SceneObject* panel = Hub() ? Hub()->PanelShop.Get() : nullptr;
    return panel ? panel->GetComponent<StorePanel>() : nullptr;
  }
  std::vector<std::string> Notices() const {
    std::vector<std::string> texts;
    for (const auto& j : TraceOf("notice")) texts.push_back(j["text"]);
    return texts;
  }
  // Null counts as not shown, and so does an object whose own flag is on under a hidden parent,
  // such as an item on a closed tab. Within this class the name hides a Shown from the fixture's
  // base.
  static bool Shown(SceneObject* o) { return o && o->ActiveInHierarchy(); }
  // Belongs to the scene Open() booted, so neither it nor the reference Open() returns may be used
  // after a scene reload or TearDown(); ask Shop() again instead.
  StorePanel* store_ = nullptr;
};

TEST_F(StoreTest, OpeningShowsTheClothesTabWithTheSavedMoneyAndTheirLocks) {
  StorePanel& s = Open({{"Money", 740}, {"AllItemClothes03", 1}, {"New", 5}});
  EXPECT_EQ(Store().GetInt("New"), 1) << "the first showing clears the hub's new-item count";
  ASSERT_TRUE(Shown(&s.Object()));
  // One flag per tab, with just the open tab's set; the panels and the on/off button pairs below
  // must agree with it.
  EXPECT_EQ(s.ChargeProgress, (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(Shown(s.AllPanel[0].Get()));
  EXPECT_FALSE(Shown(s.AllPanel[1].Get()));
  EXPECT_TRUE(Shown(s.AllButtonEnabled[0].Get()) && !Shown(s.AllButtonDisabled[0].Get()));
  EXPECT_TRUE(!Shown(s.AllButtonEnabled[2].Get()) && Shown(s.AllButtonDisabled[2].Get()));
  EXPECT_EQ(s.Money->GetText(), "740");
  // Overlay i covers item i + 1: the owned third item shows none, the others say "未解锁".
  ASSERT_EQ(s.AllLockedClothes.size(), 5u);
  for (size_t i = 0; i < s.AllLockedClothes.size(); ++i) {
    SceneObject* lock = s.AllLockedClothes[i].Get();
    // The key "AllItemClothes03" counts from one and the item lists from zero: item "03" has index
    // 2, and its lock is overlay 1.
    bool owned = i + 1 == 2;
    EXPECT_EQ(Shown(lock), !owned) << i;
    if (!owned) {
      EXPECT_EQ(lock->Children().front()->GetComponent<Text>()->GetText(), "未解锁");
    }
  }
  EXPECT_TRUE(s.AllItemClothes[2]->GetComponent<Button>()->Interactable) << "an owned item is clickable";
  EXPECT_FALSE(s.AllItemClothes[1]->GetComponent<Button>()->Interactable);
  // Sprite numbers follow the zero-based index, so index 4, whose save key ends in "05", shows
  // "outfit_4".
  EXPECT_EQ(s.AllItemClothes[4]->GetComponent<UiImage>()->Sprite, "outfit_4");
  EXPECT_TRUE(Shown(s.AllItemClothes[0]->Children().front())) << "the selected item's frame";
}

// Clothes and balls cost 500 plus 1000 for each bought or given item: two balls make 2500, all
// five 5500. The cars tab climbs by the same step from 1500. The unlock button goes away when a
// kind is complete, and on the cars tab in both cases here.
TEST_F(StoreTest, ThePriceGrowsByAThousandWithEveryOwnedItemAndCarsAreNeverSold) {
  struct Case {
    const char* what;
    Keys keys;
    int tab;
    int price;
    bool unlockShown;
  } cases[] = {
      {"nothing owned", {}, 0, 500, true},
      {"one bought", {{"AllItemClothes02", 1}}, 0, 1500, true},
      {"two balls, one a gift", {{"AllItemBalls04", 1}, {"AllItemBalls06", 1}}, 1, 2500, true},
      {"every ball", {{"AllItemBalls02", 1}, {"AllItemBalls03", 1}, {"AllItemBalls04", 1}, {"AllItemBalls05", 1},
                      {"AllItemBalls06", 1}}, 1, 5500, false},
      {"cars, with cars locked", {}, 2, 1500, false},
      {"cars, one won", {{"AllItemCars02", 1}}, 2, 2500, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StorePanel& s = Open(c.keys);
    s.ButtonPanel(c.tab);
    EXPECT_EQ(s.curCostMoney, c.price);
    EXPECT_EQ(s.RandomUnlockMoney->GetText(), std::to_string(c.price));
    EXPECT_EQ(Shown(s.RandomUnlockBtn.Get()), c.unlockShown);
    // Ends the case's game so that the next Open() boots with its own keys alone. googletest calls
    // TearDown() once more after the body, so it has to stand a second call.
    TearDown();
  }
}

TEST_F(StoreTest, BuyingARandomLockedItemSelectsItPaysAndRaisesThePrice) {
  StorePanel& s = Open({{"Money", 600}, {"Balls", 0}});
  Mark();
  s.UnlockRandomItem();
  int bought = Store().GetInt("Clothes");
  // The pick is random, so the test accepts any index from 1 to 5; index 0 is the default item,
  // which is owned from the start. All later checks are derived from this index.
  ASSERT_GE(bought, 1);
  ASSERT_LE(bought, 5);
  const std::string name = s.AllItemClothes[size_t(bought)]->Name();
  EXPECT_EQ(Store().GetInt("AllItemClothes" + name), 1);
  EXPECT_EQ(Store().GetInt("Money"), 100);
  EXPECT_EQ(Store().GetInt("CollectNumberOfClothes"), 1);
  EXPECT_EQ(Store().GetInt("Balls"), 0) << "the other kinds keep their selection";
  // The default item has no overlay, hence the shift by one: buying index 3 must hide overlay 2.
  EXPECT_FALSE(Shown(s.AllLockedClothes[size_t(bought - 1)].Get()));
  EXPECT_TRUE(Shown(s.AllItemClothes[size_t(bought)]->Children().front()));
  EXPECT_FALSE(Shown(s.AllItemClothes[0]->Children().front()));
  EXPECT_TRUE(s.AllItemClothes[size_t(bought)]->GetComponent<Button>()->Interactable);
  EXPECT_EQ(s.curCostMoney, 1500);
  auto names = DesignNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "Clicked:PurchaseCloth:" + std::to_string(bought)), names.end());
  // The display counts down to what is left, ten times faster than the screens' counter.
  EXPECT_TRUE(s.CountMoney);
  // The store already holds 600 - 500 = 100 at this point; only the shown number still has to run
  // down.
  RunFor(0.12);
  EXPECT_EQ(s.Money->GetText(), "100");
  EXPECT_FALSE(s.CountMoney);
  // Not enough left for the next one: the notice, and nothing changes.
  Mark();
  // The next item costs 1500 against the 100 left.
  s.UnlockRandomItem();
  EXPECT_EQ(Notices(), std::vector<std::string>{"绿票不足!"});
  EXPECT_EQ(Store().GetInt("Money"), 100);
  EXPECT_EQ(Store().GetInt("CollectNumberOfClothes"), 1);
}

TEST_F(StoreTest, OnlyOwnedItemsCanBeSelected) {
  StorePanel& s = Open({{"AllItemBalls03", 1}});
  s.ButtonPanel(1);
  Mark();
  s.ItemBalls(4);  // locked: its button is not clickable, and a call by name changes nothing either
  s.ItemBalls(2);
  EXPECT_EQ(Store().GetInt("Balls"), 2);
  // The list holds one event, so the refused call for ball 4 left no trace of a selection either.
  EXPECT_EQ(DesignNames(), std::vector<std::string>{"Clicked:SelectBall:2"});
  EXPECT_FALSE(s.AllItemBalls[4]->GetComponent<Button>()->Interactable);
  EXPECT_FALSE(Shown(s.AllItemBalls[4]->Children().front()));
  for (size_t i = 0; i < s.AllItemBalls.size(); ++i) EXPECT_EQ(Shown(s.AllItemBalls[i]->Children().front()), i == 2) << i;
  EXPECT_EQ(s.AllItemBalls[2]->Children().front()->GetComponent<UiImage>()->Tint, s.SelectionColor);
}

TEST_F(StoreTest, WithEverythingOwnedThereIsNothingToUnlock) {
  // Far more money than the 5500 now asked, so the refusal can only come from there being nothing
  // left to buy.
  Keys all = {{"Money", 99999}};
  for (int i = 2; i <= 6; ++i) all["AllItemClothes0" + std::to_string(i)] = 1;
  StorePanel& s = Open(all);
  EXPECT_FALSE(Shown(s.RandomUnlockBtn.Get()));
  Mark();
  s.UnlockRandomItem();
  EXPECT_EQ(Notices(), std::vector<std::string>{"没有可解锁对象"});
  EXPECT_EQ(Store().GetInt("Money"), 99999);
}

TEST_F(StoreTest, TheVideoPaysFiveHundredOnceWhenWatchedAndNothingWhenSkipped) {
  StorePanel& s = Open({{"Money", 20}});
  EXPECT_TRUE(Shown(s.VideoForMoney.Get())) << "a ready video shows its button";
  s.OnVideoForMoney();
  // Gives the headless video time to finish and pay, and the money display time to count from 20
  // up to 520.
  RunFor(0.3);
  EXPECT_EQ(Store().GetInt("Money"), 520);
  EXPECT_EQ(s.Money->GetText(), "520");
  // Videos stay ready but now end unwatched, so the button still works and only the reward is
  // withheld.
  Outside().Headless()->SetWatchedToTheEnd(false);
  Mark();
  s.OnVideoForMoney();
  RunFor(0.3);
  EXPECT_EQ(Store().GetInt("Money"), 520);
  EXPECT_EQ(Notices(), std::vector<std::string>{"暂无视频广告，请稍后重试!"});
  Outside().Readiness().SetAllReady(false);
  // Readiness is read when a tab is chosen; choosing the tab that is already open is enough to
  // refresh the button.
  s.ButtonPanel(0);
  EXPECT_FALSE(Shown(s.VideoForMoney.Get())) << "no video, no button, from the next tab change";
}

TEST_F(StoreTest, ClosingBeforePlayRestartsTheLevelInTheChosenOutfitAndDuringPlayOnlyHides) {
  StorePanel& s = Open({{"Money", 600}});
  s.UnlockRandomItem();
  int outfit = Store().GetInt("Clothes");
  ASSERT_GT(outfit, 0);
  Mark();
  s.Exit();
  // The reload happens in these frames and replaces the panel behind `s`, which is why the rest of
  // the test goes through Hub() and Shop().
  RunFor(0.3);
  EXPECT_EQ(DesignNames().front(), "Clicked: Exit Shop");
  ASSERT_EQ(TraceOf("scene").size(), 1u) << "the level scene is loaded again";
  ASSERT_NE(Hub(), nullptr);
  ASSERT_TRUE(Hub()->Character);
  // Indexed by the saved "Clothes" value, so the order must match the shop's items: 0 is the
  // default outfit, 5 the last one.
  const std::vector<std::string> outfits = {"level/Prisoner", "level/PrisonerStripes", "level/PrisonerBlue",
                                            "level/PrisonerGreen", "level/PrisonerPurple", "level/PrisonerGold"};
  std::string error;
  SceneObject* chosen = engine_->FindTemplate(outfits[size_t(outfit)], error);
  ASSERT_NE(chosen, nullptr) << error;
  auto* worn = Hub()->Character->GetComponent<CharacterRenderer>();
  auto* wanted = chosen->GetComponent<CharacterRenderer>();
  ASSERT_TRUE(worn && wanted);
  // Compares colours with the template's, since the character in the level is a separate object
  // from it.
  EXPECT_EQ(worn->OutfitColors, wanted->OutfitColors) << "the prisoner wears what was bought";
  // During play the close button only hides the panel.
  Hub()->PlayGame();
  Hub()->Store();
  RunFor(0.05);
  Mark();
  Shop()->Exit();
  RunFor(0.1);
  EXPECT_TRUE(TraceOf("scene").empty());
  EXPECT_FALSE(Shown(Hub()->PanelShop.Get()));
}

// Every button of the shop answers a pointer tap at its centre, as a mouse in a window would: nothing
// else lies on top of it.
TEST_F(StoreTest, EveryShownButtonIsTheTopmostElementAtItsCentreAndATapPressesIt) {
  StorePanel& s = Open({{"Money", 5000}, {"AllItemBalls02", 1}});
  RunFor(4.0);  // the loading screen covers everything until it has faded
  UiService& ui = engine_->Service<UiService>();
  Input& input = engine_->Service<Input>();
  // Press and release need a frame each to be seen as a tap. Layout runs first because an earlier
  // tap may have changed what is shown, and the rectangle must be current.
  auto tap = [&](SceneObject& target) {
    ui.Layout();
    UiRect r = target.GetComponent<RectTransform>()->PixelRect();
    Vector2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    EXPECT_EQ(ui.HitTest(centre), &target) << target.Name() << " is covered";
    input.SetPointer(centre, true);
    Frame();
    input.SetPointer(centre, false);
    Frame();
  };
  std::vector<SceneObject*> buttons;
  std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
    for (SceneObject* child : o.Children()) {
      // A hidden child ends the search of its whole branch, so buttons on closed tabs are left
      // out; a locked item's button is passed over, but its children are still visited.
      if (!child->ActiveSelf()) continue;
      if (auto* b = child->GetComponent<Button>(); b && b->Interactable) buttons.push_back(child);
      collect(*child);
    }
  };
  collect(s.Object());
  ASSERT_GE(buttons.size(), 7u);  // three tabs, the default item, the unlock, the video, the close
  // Every button is checked before the first tap, because taps switch tabs and change which
  // buttons are shown.
  for (SceneObject* b : buttons) {
    ui.Layout();
    UiRect r = b->GetComponent<RectTransform>()->PixelRect();
    SceneObject* top = ui.HitTest({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    std::string path;
    // Walks from the covering element up to the root, putting each parent in front, so a failure
    // names the full path.
    for (SceneObject* o = top; o; o = o->Parent()) path = o->Name() + "/" + path;
    EXPECT_EQ(top, b) << b->Name() << " is covered by " << path;
  }
  // The "off" face of tab 1 is the one on screen while tab 0 is open.
  tap(*s.AllButtonDisabled[1]);
  EXPECT_EQ(s.ChargeProgress, (std::vector<bool>{false, true, false}));
  tap(*s.AllItemBalls[1]);
  EXPECT_EQ(Store().GetInt("Balls"), 1);
  // The balls tab is open now, so the purchase counts as a ball; with "02" already owned the price
  // is 1500.
  tap(*s.RandomUnlockBtn);
  EXPECT_EQ(Store().GetInt("CollectNumberOfBalls"), 1);
  tap(*s.VideoForMoney);
  RunFor(0.1);
  EXPECT_EQ(Store().GetInt("Money"), 5000 - 1500 + 500) << "the second ball cost 1500, the video paid 500";
  Mark();
  tap(*s.Object().Children().front()->Children().back());  // the close button, last on the frame
  RunFor(0.1);
  EXPECT_EQ(TraceOf("scene").size(), 1u) << "closed before play: the level starts again";
}

}  // namespace
}  // namespace shackle::hubtest
