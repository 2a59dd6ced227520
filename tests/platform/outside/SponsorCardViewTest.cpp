// The sponsor card as the player meets it in windowed play: shown when an ad is asked for, counting
// down on the unscaled clock, answering through its close button or by itself, and covering the game;
// the inline ad panels placed where the channel SDK has them; no view at all in headless runs.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ViewTestSupport.h"
#include "platform/outside/SponsorCardView.h"
#include "platform/ui/Ui.h"

namespace shackle::testing_support {
namespace {

std::string Shown(const Text* text) { return text ? text->GetText() : std::string("<no text>"); }

// Every text under an object, as the player reads them.
std::string TextsUnder(const SceneObject* o) {
  std::string all;
  if (o)
    for (const Text* t : o->GetComponentsInChildren<Text>()) all += t->GetText() + "|";
  return all;
}

class SponsorCardViewTest : public ::testing::Test {
 protected:
  OutsideScene scene{true};
  SponsorCardView& View() {
    SceneObject* o = scene.outside.CardView();
    EXPECT_NE(o, nullptr);
    return *o->GetComponent<SponsorCardView>();
  }
  Tq::ADManager& Ads() { return scene.outside.Services().TqAds(); }
  // Asks the channel SDK for a placement and records the answers it gives.
  void Open(const std::string& placement) {
    Ads().OpenAd(placement, [this](bool rewarded) { answers.push_back(rewarded); });
  }
  Vector2 CentreOf(const Component* c) { return c->Object().GetComponent<RectTransform>()->PixelRect().Center(); }

  std::vector<bool> answers;
};

TEST_F(SponsorCardViewTest, ARewardedCardCountsDownWhilePausedAndAnswersTrueAfterThreeSeconds) {
  scene.engine.SetTimeScale(0);  // a paused game: the card runs on the unscaled clock
  scene.Frame();
  EXPECT_FALSE(View().IsCardShown());
  Open("extra_kwpd");
  scene.Frame();
  ASSERT_TRUE(View().IsCardShown());
  EXPECT_EQ(Shown(View().TitleText()), SponsorCardView::kTitle);
  EXPECT_EQ(View().CardPlacement(), "extra_kwpd");
  // The placement is the channel's internal name: the player never reads it.
  EXPECT_EQ(TextsUnder(View().CardObject()).find("kwpd"), std::string::npos) << TextsUnder(View().CardObject());
  EXPECT_EQ(Shown(View().MessageText()), SponsorCardView::kRewardedMessage);

  // Each second shown in turn, changing on the second (one frame of slack for float sums).
  std::vector<std::string> seconds;
  std::vector<int> changedAt;
  int frame = 1;
  while (answers.empty() && frame < 400) {
    std::string digit = Shown(View().CountdownText());
    if (seconds.empty() || seconds.back() != digit) {
      seconds.push_back(digit);
      changedAt.push_back(frame);
    }
    EXPECT_TRUE(View().CloseButton()->Interactable) << "a rewarded card may be closed early";
    scene.Frame();
    ++frame;
  }
  EXPECT_EQ(seconds, (std::vector<std::string>{"3", "2", "1"}));
  ASSERT_EQ(changedAt.size(), 3u);
  EXPECT_NEAR(changedAt[1], 61, 1);
  EXPECT_NEAR(changedAt[2], 121, 1);
  EXPECT_NEAR(frame, 181, 1) << "answered when 3 s had passed";
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_EQ(scene.engine.Time().time, 0.0) << "the game clock stood still all along";
  scene.Frame();
  EXPECT_FALSE(View().IsCardShown());
}

TEST_F(SponsorCardViewTest, ARewardedCardClosedEarlyWithItsButtonAnswersFalseOnce) {
  Open("gold_kwpd");
  scene.Frames(60);
  Button* close = scene.ui.FindButtonBoundTo(SponsorCardView::kCloseOperation);
  ASSERT_NE(close, nullptr) << "the scenario runner finds the card's close button by its operation";
  EXPECT_EQ(close, View().CloseButton());
  EXPECT_TRUE(close->Press());
  EXPECT_EQ(answers, std::vector<bool>{false});
  scene.Frame();
  EXPECT_FALSE(View().IsCardShown());
  EXPECT_EQ(scene.ui.FindButtonBoundTo(SponsorCardView::kCloseOperation), nullptr);
  scene.Frames(240);
  EXPECT_EQ(answers, std::vector<bool>{false}) << "no second answer when the countdown would have ended";
}

TEST_F(SponsorCardViewTest, AnInterstitialsCloseButtonWorksOnlyOnceItsCountdownIsOver) {
  Open("level_win");  // neither rewarded nor a banner: an interstitial
  scene.Frame();
  ASSERT_TRUE(View().IsCardShown());
  EXPECT_EQ(Shown(View().MessageText()), SponsorCardView::kInterstitialMessage);
  Vector2 button = CentreOf(View().CloseButton());

  scene.Frames(60);
  EXPECT_FALSE(View().CloseButton()->Interactable);
  EXPECT_EQ(scene.ui.FindButtonBoundTo(SponsorCardView::kCloseOperation), nullptr);
  scene.Click(button);
  View().CloseCard();  // the bound operation itself refuses too
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(View().IsCardShown());

  scene.Frames(120);  // past 3 s: the countdown is gone, the card stays for its button
  EXPECT_TRUE(answers.empty()) << "an interstitial waits for its close button";
  ASSERT_TRUE(View().IsCardShown());
  EXPECT_EQ(Shown(View().CountdownText()), "");
  EXPECT_TRUE(View().CloseButton()->Interactable);
  scene.Click(button);
  EXPECT_EQ(answers, std::vector<bool>{false});
  scene.Frame();
  EXPECT_FALSE(View().IsCardShown());
}

TEST_F(SponsorCardViewTest, AQueuedCardShowsItsOwnPlacementAndAFreshCountdown) {
  Open("gold_kwpd");
  Open("box_kwpd");
  scene.Frames(90);
  EXPECT_EQ(View().CardPlacement(), "gold_kwpd");
  EXPECT_EQ(Shown(View().CountdownText()), "2");
  ASSERT_TRUE(View().CloseButton()->Press());
  scene.Frame();
  ASSERT_TRUE(View().IsCardShown());
  EXPECT_EQ(View().CardPlacement(), "box_kwpd");
  EXPECT_EQ(Shown(View().CountdownText()), "3");
  scene.Frames(185);
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_F(SponsorCardViewTest, TheCardCoversTheGameSoPressesDoNotReachIt) {
  // A game button over the whole screen, on an ordinary canvas.
  SceneObject& gameCanvas = scene.engine.CreateObject("Game Canvas");
  gameCanvas.AddComponent<Canvas>();
  SceneObject& gameButton = scene.engine.CreateObject("Play", &gameCanvas);
  auto& rt = gameButton.AddComponent<RectTransform>();
  rt.AnchorMin = {0, 0}, rt.AnchorMax = {1, 1}, rt.SizeDelta = {0, 0};
  gameButton.AddComponent<UiImage>();
  auto& play = gameButton.AddComponent<Button>();
  const Vector2 corner{20, 20};  // outside the card's panel

  Open("gold_kwpd");
  scene.Frame();
  scene.Click(corner);
  EXPECT_EQ(play.ClickCount(), 0) << "the card's shade takes the press";
  ASSERT_TRUE(View().CloseButton()->Press());
  scene.Frame();
  scene.Click(corner);
  EXPECT_EQ(play.ClickCount(), 1) << "with the card gone the game gets its presses again";
}

TEST_F(SponsorCardViewTest, InlineAdsArePanelsWhereTheChannelSdkHasThem) {
  // The native ad's frame comes in target pixels from the bottom-left; the banner has none.
  const Tq::AdRect frame{{20, 300}, {300, 168}};
  Ads().OpenAd("banner");
  Ads().OpenYsAd(frame, "load_msg");
  scene.Frame();
  std::vector<SceneObject*> panels = View().InlinePanels();
  ASSERT_EQ(panels.size(), 2u);
  struct Expected {
    const char* title;
    const char* placement;
    UiRect pixels;
  };
  // The banner: the full width along the bottom, 160 reference units (80 px at this size) tall.
  const Expected expected[] = {{"赞助商广告", "banner", {0, 0, 540, 80}}, {"赞助商推荐", "load_msg", {20, 300, 300, 168}}};
  for (size_t i = 0; i < panels.size(); ++i) {
    SCOPED_TRACE(expected[i].placement);
    UiRect r = panels[i]->GetComponent<RectTransform>()->PixelRect();
    EXPECT_NEAR(r.x, expected[i].pixels.x, 0.5f);
    EXPECT_NEAR(r.y, expected[i].pixels.y, 0.5f);
    EXPECT_NEAR(r.width, expected[i].pixels.width, 0.5f);
    EXPECT_NEAR(r.height, expected[i].pixels.height, 0.5f);
    EXPECT_EQ(panels[i]->FindChild("Title")->GetComponent<Text>()->GetText(), expected[i].title);
    EXPECT_EQ(View().PlacementOf(panels[i]), expected[i].placement);
    EXPECT_EQ(TextsUnder(panels[i]).find(expected[i].placement), std::string::npos) << TextsUnder(panels[i]);
  }

  // Moving the native ad moves its panel; closing the banner leaves only the native ad.
  Ads().OpenYsAd({{100, 500}, {200, 112}}, "load_msg");
  Ads().CloseAd("banner");
  scene.Frame();
  panels = View().InlinePanels();
  ASSERT_EQ(panels.size(), 1u);
  UiRect moved = panels[0]->GetComponent<RectTransform>()->PixelRect();
  EXPECT_NEAR(moved.x, 100, 0.5f);
  EXPECT_NEAR(moved.y, 500, 0.5f);
  EXPECT_NEAR(moved.width, 200, 0.5f);
  EXPECT_EQ(View().PlacementOf(panels[0]), "load_msg");

  Ads().CloseAd("load_msg");
  scene.Frame();
  EXPECT_TRUE(View().InlinePanels().empty());
}

TEST_F(SponsorCardViewTest, TwoBannersStackAndCloseUpTheGap) {
  // The default banner list holds only "banner": a settings file names two.
  scene.data.Write("settings.json", R"({"bannerPlacements": ["top", "bottom"]})");
  scene.outside.Configure(scene.data.Path(), true);
  Ads().OpenAd("bottom");
  Ads().OpenAd("top");
  scene.Frame();
  std::vector<SceneObject*> panels = View().InlinePanels();
  ASSERT_EQ(panels.size(), 2u);
  EXPECT_NEAR(panels[0]->GetComponent<RectTransform>()->PixelRect().y, 0, 0.5f);
  EXPECT_NEAR(panels[1]->GetComponent<RectTransform>()->PixelRect().y, 80, 0.5f) << "the second sits on the first";
  // The first banner's placement reopened as a native ad in a frame: the other banner drops down.
  Ads().OpenYsAd({{300, 600}, {200, 112}}, "bottom");
  scene.Frame();
  panels = View().InlinePanels();
  ASSERT_EQ(panels.size(), 2u);
  EXPECT_NEAR(panels[0]->GetComponent<RectTransform>()->PixelRect().y, 600, 0.5f);
  EXPECT_NEAR(panels[1]->GetComponent<RectTransform>()->PixelRect().y, 0, 0.5f);
  Ads().CloseAd("bottom");
  scene.Frame();
  panels = View().InlinePanels();
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_NEAR(panels[0]->GetComponent<RectTransform>()->PixelRect().y, 0, 0.5f);
  EXPECT_EQ(View().PlacementOf(panels[0]), "top");
}

TEST(SponsorCardViewLifetime, WindowedPlayHasOneRunLongViewAndHeadlessNone) {
  struct Case {
    bool windowed;
    size_t views;
  };
  for (Case c : {Case{false, 0}, Case{true, 1}}) {
    SCOPED_TRACE(c.windowed ? "windowed" : "headless");
    OutsideScene scene(c.windowed);
    scene.engine.SetSceneBuilder([](Engine&, const std::string&, std::string&) { return true; });
    scene.outside.Configure(scene.data.Path(), c.windowed);  // a rebuild makes no second view
    ASSERT_TRUE(scene.engine.LoadSceneNow("World 1"));
    scene.Frame();
    EXPECT_EQ(scene.engine.FindComponents<SponsorCardView>().size(), c.views);
    EXPECT_EQ(scene.engine.FindComponents<Canvas>().size(), 2 * c.views) << "the card's canvas and the inline ads'";
    EXPECT_EQ(scene.outside.CardView() != nullptr, c.windowed);

    std::vector<bool> answers;
    scene.outside.Services().TqAds().OpenAd("extra_kwpd", [&](bool r) { answers.push_back(r); });
    // Headless answers before the call returns; windowed waits for the card.
    EXPECT_EQ(answers, c.windowed ? std::vector<bool>{} : std::vector<bool>{true});
  }
}

TEST(SponsorCardViewLifetime, SwitchingToHeadlessTakesTheViewAway) {
  OutsideScene scene(true);
  ASSERT_NE(scene.outside.CardView(), nullptr);
  scene.outside.Configure(scene.data.Path(), false);
  scene.Frames(2);
  EXPECT_EQ(scene.outside.CardView(), nullptr);
  EXPECT_TRUE(scene.engine.FindComponents<SponsorCardView>().empty());
  EXPECT_EQ(scene.engine.Find(SponsorCardView::kInlineObjectName), nullptr) << "the inline ads' canvas goes too";
}

}  // namespace
}  // namespace shackle::testing_support
