// The rating prompt inside a running game: when the hub offers it at a level end, the stars, what
// Submit does for each star count (the store page only for three or more, always the thanks and
// "CloseReview"), and Later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HubFixture.h"
#include "platform/ui/Ui.h"
#include "screens/MainReview.h"

namespace shackle::hubtest {
namespace {

// Drives the rating prompt of a booted game by calling its button methods directly, then reads the
// result from the panels, the saved keys and the trace. ShowPrompt skips the win and switches the
// panel on itself; its closing Mark keeps the boot's own lines out of what Urls() and the other
// trace checks see. Time matters, because thanks and closing come on delays, so the tests look
// just before and just after each one.
class Review : public HubTest {
 protected:
  MainReview* Prompt() const { return Hub()->PanelRate ? Hub()->PanelRate->GetComponent<MainReview>() : nullptr; }
  void ShowPrompt(const Keys& keys = {}) {
    Boot(keys, false);
    ASSERT_NE(Prompt(), nullptr);
    Hub()->PanelRate->SetActive(true);
    Frame();
    Mark();
  }
  // Counts the stars whose picture is the enabled sprite, so it checks what the player sees, not
  // the stored LengthStars.
  int LitStars() const {
    int lit = 0;
    for (const ObjectRef& star : Prompt()->Button_Etoile)
      lit += star->GetComponent<UiImage>()->Sprite == Prompt()->Etoile_Enabled;
    return lit;
  }
  std::vector<std::string> Urls() const {
    std::vector<std::string> list;
    for (const auto& j : TraceOf("url")) list.push_back(j["address"].get<std::string>());
    return list;
  }
};

struct OfferCase {
  const char* name;
  Keys before;
  bool offered;
};

TEST_F(Review, TheHubOffersThePromptAtEverySeventhCountedWin) {
  // The counter rises with the win and the prompt comes at multiples of seven: 6 becomes 7 and 13
  // becomes 14, but 5 becomes only 6. A saved CloseReview or a gift due at the same win holds it
  // back.
  const OfferCase cases[] = {
      {"sixth", {{"ShowReview", 5}}, false},
      {"seventh", {{"ShowReview", 6}}, true},
      {"fourteenth, after a Later", {{"ShowReview", 13}}, true},
      {"already rated", {{"ShowReview", 6}, {"CloseReview", 1}}, false},
      {"a gift takes the level end", {{"ShowReview", 6}, {"ProgressGiftClothes", 2}}, false},
  };
  for (const OfferCase& c : cases) {
    SCOPED_TRACE(c.name);
    Boot(c.before, false);
    Hub()->YouWin();
    RunFor(1.9);
    EXPECT_FALSE(Shown(Hub()->PanelRate)) << "not before the level-complete panel";
    RunFor(0.2);
    EXPECT_EQ(Shown(Hub()->PanelRate), c.offered);
    TearDown();
  }
}

TEST_F(Review, EachShowingStartsWithNoStarAndSubmitLocked) {
  ShowPrompt();
  MainReview& prompt = *Prompt();
  EXPECT_EQ(prompt.Button_Etoile.size(), 5u);
  EXPECT_EQ(LitStars(), 0);
  EXPECT_FALSE(prompt.Button_Submit->Interactable);
  EXPECT_TRUE(Shown(prompt.PanelReview));
  EXPECT_FALSE(Shown(prompt.Panel_ThankYou));
  // Called directly, past the locked button, to show that Submit itself refuses without a star.
  // The 2.5 s are longer than the slowest closing after a real submit.
  prompt.Submit();
  RunFor(2.5);
  EXPECT_TRUE(Shown(prompt.PanelRate)) << "Submit without a star does nothing";
  EXPECT_EQ(Store().GetInt("CloseReview"), 0);
}

TEST_F(Review, ChoosingStarsLightsThatManyAndKeepsTheLastChoice) {
  ShowPrompt({{"Vibrate", 1}});
  MainReview& prompt = *Prompt();
  prompt.Etoile(4);
  EXPECT_EQ(LitStars(), 4);
  prompt.Etoile(2);
  EXPECT_EQ(LitStars(), 2);
  EXPECT_EQ(prompt.LengthStars, 2);
  EXPECT_TRUE(prompt.Button_Submit->Interactable);
  EXPECT_EQ(Haptics(), (std::vector<std::string>{"Light", "Light"}));
  // Only 1 to 5 are star numbers; others must leave the earlier choice of 2 as it is.
  for (int outside : {0, 6, -1}) {
    prompt.Etoile(outside);
    EXPECT_EQ(prompt.LengthStars, 2) << outside;
  }
}

struct StarCase {
  int stars;
  bool store;
};

TEST_F(Review, SubmitOpensTheStorePageFromThreeStarsAndAlwaysThanks) {
  for (StarCase c : {StarCase{1, false}, StarCase{2, false}, StarCase{3, true}, StarCase{4, true}, StarCase{5, true}}) {
    SCOPED_TRACE(c.stars);
    ShowPrompt({{"ShowReview", 3}});
    MainReview& prompt = *Prompt();
    prompt.Etoile(c.stars);
    prompt.Submit();
    // Saved at once, before any frame runs, so the rating counts even if the game ends during the
    // thanks.
    EXPECT_EQ(Store().GetInt("CloseReview"), 1);
    EXPECT_FALSE(Shown(prompt.PanelReview));
    if (c.store) {
      EXPECT_EQ(Urls(), std::vector<std::string>{"https://play.google.com/store/apps/details?id=run.shackle.game"});
      EXPECT_FALSE(Shown(prompt.Panel_ThankYou));
      // With the store page the thanks come about a second later and the prompt closes about a
      // second after that: still shown at 1.95 s, gone by 2.15 s. Without it both steps come a
      // second earlier.
      RunFor(1.05);
      EXPECT_TRUE(Shown(prompt.Panel_ThankYou));
      RunFor(0.9);
      EXPECT_TRUE(Shown(prompt.PanelRate));
      RunFor(0.2);
    } else {
      EXPECT_TRUE(Urls().empty());
      EXPECT_TRUE(Shown(prompt.Panel_ThankYou));
      RunFor(0.9);
      EXPECT_TRUE(Shown(prompt.PanelRate));
      RunFor(0.2);
    }
    EXPECT_FALSE(Shown(Hub()->PanelRate));
    // A rated game counts no more wins for the prompt.
    Hub()->YouWin();
    // A counted win would have made this 4.
    EXPECT_EQ(Store().GetInt("ShowReview"), 3);
    TearDown();
  }
}

TEST_F(Review, TheStorePageIsTheShippedOne) {
  // Has to be set before ShowPrompt boots the game; host and package both differ from the usual
  // ones, so a fixed address would fail.
  settingsJson_ = R"({"storeHost": "store.example.org", "packageId": "org.example.run"})";
  ShowPrompt();
  Prompt()->Etoile(5);
  Prompt()->Submit();
  EXPECT_EQ(Urls(), std::vector<std::string>{"https://store.example.org/store/apps/details?id=org.example.run"});
}

TEST_F(Review, LaterClosesThePromptAndChangesNoKey) {
  ShowPrompt({{"ShowReview", 7}});
  Prompt()->Etoile(5);
  Prompt()->Later();
  EXPECT_FALSE(Shown(Hub()->PanelRate));
  // No store line since the Mark means that neither CloseReview nor the counter was written, so
  // the prompt can be offered again.
  EXPECT_TRUE(TraceOf("store").empty());
  EXPECT_TRUE(Urls().empty());
  // Shown again, it starts afresh.
  Hub()->PanelRate->SetActive(true);
  Frame();
  EXPECT_EQ(LitStars(), 0);
  EXPECT_FALSE(Prompt()->Button_Submit->Interactable);
}

}  // namespace
}  // namespace shackle::hubtest
