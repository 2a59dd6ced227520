// The channel glue: the reward hand-over, the review build, the banner, the native ad and its panel
// hooks, the push item, the quit panel and the Back key, the privacy pages and the debug button.
#include <gtest/gtest.h>

#include "services/TQChannel.h"
#include "services/TQManager.h"
#include "services/TqLoseSettle.h"
#include "services/TqMainView.h"
#include "services/TqVideoStr.h"
#include "services/TqWinsettle.h"
#include "ServicesFixture.h"

namespace shackle::servicestest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Boots a build configuration, calls the glue as panels, buttons or the Back key would, and
// compares the resulting ad operations, notices and object states. Many checks match the whole
// list of ad calls in order, so an extra, missing or swapped call fails them. Panel hooks are
// tested by adding their component to a bare object and switching it on and off. BootGlue creates
// the channel object first, then the manager, and runs one frame before a test touches either;
// both pointers are good only until the engine is torn down.
class TQManagerTest : public ServicesTest {
 protected:
  void BootGlue(const std::string& settings = "{}") {
    Boot(settings);
    channel_ = &SpawnWith<TQChannel>("services/TQChannel");
    tq_ = &SpawnWith<TQManager>("services/TQManager");
    RunFor(kFrame);
  }
  std::vector<nlohmann::json> Notices() const { return TraceOf("notice"); }

  TQChannel* channel_ = nullptr;
  TQManager* tq_ = nullptr;
};

TEST(TQChannelNames, KnownNamesMapAndAnyOtherIsNormal) {
  using C = TQChannel::Channel;
  // Matching is exact and case-sensitive: a capital first letter, an unlisted name and an empty
  // name all end as normal.
  const std::pair<const char*, C> cases[] = {{"huawei", C::huawei}, {"oppo", C::oppo},     {"vivo", C::vivo},
                                             {"common", C::common}, {"sucai", C::sucai},   {"opposd", C::opposd},
                                             {"xiaomi", C::normal}, {"Huawei", C::normal}, {"", C::normal}};
  for (auto [name, channel] : cases) EXPECT_EQ(TQChannel::ChannelFromName(name), channel) << name;
}

TEST_F(TQManagerTest, ChannelAndBuildFlagsComeFromTheBuildConfiguration) {
  BootGlue(R"({"channel": "vivo", "isTest": true})");
  EXPECT_EQ(channel_->GetChannel(), TQChannel::Channel::vivo);
  EXPECT_TRUE(channel_->isTest);
  EXPECT_FALSE(channel_->isPingCe);
}

TEST_F(TQManagerTest, ASceneCannotSwitchAPlayerBuildIntoATestOrReviewBuild) {
  Boot();
  // The scene asks for both flags, while Boot was given empty settings that ask for neither.
  const char* scene = R"({"objects": [{"name": "TQChannel", "components": [{"type": "TQChannel", "isTest": true, "isPingCe": true}]}]})";
  DataNode file;
  std::string error;
  std::vector<SceneObject*> roots;
  ASSERT_TRUE(ParseData(scene, "scene.json", file, error) && BuildObjects(*engine_, file, "scene.json", roots, error))
      << error;
  ASSERT_EQ(roots.size(), 1u);
  // The flags are read only after the object has come to life, when the build's settings must have
  // won over the scene's values.
  engine_->BringToLife(*roots[0]);
  TQChannel* channel = roots[0]->GetComponent<TQChannel>();
  ASSERT_NE(channel, nullptr);
  EXPECT_FALSE(channel->isTest);
  EXPECT_FALSE(channel->isPingCe);
  EXPECT_FALSE(TQChannel::IsPingCe(*engine_));
}

TEST_F(TQManagerTest, AReadyRewardedVideoHandsItsResultToTheCaller) {
  BootGlue();
  // Counted as well as stored, so that a reward handed over twice would show.
  int calls = 0;
  bool result = false;
  tq_->ShowRewardVideo(std::string(TqVideoStr::level_fail_kwpd), [&](bool ok) {
    ++calls;
    result = ok;
  });
  // No frame has run: the callback comes within the ShowRewardVideo call itself.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(result);
  // The native ad goes first, then the placement opens.
  EXPECT_THAT(AdCalls(), ElementsAre("CloseAd load_msg", "OpenAd level_fail_kwpd"));
  EXPECT_THAT(Notices(), IsEmpty());
}

TEST_F(TQManagerTest, AnUnreadyVideoShowsTheNoticeAndNeverCallsBack) {
  BootGlue(R"({"adReady": {"mission_kwpd": false}})");
  EXPECT_FALSE(tq_->IsADReady("mission_kwpd"));
  // Only mission_kwpd is listed in the settings; a placement that is not listed counts as ready.
  EXPECT_TRUE(tq_->IsADReady("sign_kwpd"));
  bool called = false;
  tq_->ShowRewardVideo("mission_kwpd", [&](bool) { called = true; });
  // Three seconds of frames give a late callback the chance to show up. A caller must not wait for
  // an answer, because an unready video gives none, not even false.
  RunFor(3.0);
  EXPECT_FALSE(called);
  auto notices = Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0]["text"], "暂无视频广告，请稍后重试!");
  for (const std::string& call : AdCalls()) EXPECT_NE(call, "OpenAd mission_kwpd");
}

TEST_F(TQManagerTest, AReviewBuildGrantsEveryRewardAtOnceAndOpensNoAd) {
  BootGlue(R"({"isPingCe": true})");
  // Not ready here does not mean no reward: ShowRewardVideo still grants it below. Code that asks
  // IsADReady first must allow for that.
  for (std::string_view placement : {TqVideoStr::level_fail_kwpd, TqVideoStr::gold_kwpd, TqVideoStr::level_win})
    EXPECT_FALSE(tq_->IsADReady(std::string(placement))) << placement;
  bool granted = false;
  tq_->ShowRewardVideo("home_kwpd", [&](bool ok) { granted = ok; });
  EXPECT_TRUE(granted);
  tq_->ShowPushItem(true);
  EXPECT_FALSE(tq_->pushItem->Object().ActiveSelf());
  // rfind from position 0 tests only the start of the text, so "Open" covers both OpenAd and
  // OpenYsAd.
  for (const std::string& call : AdCalls()) EXPECT_EQ(call.rfind("Open", 0), std::string::npos) << call;
}

TEST_F(TQManagerTest, TheBannerOpensOnceAndClosesOnlyWhenOpen) {
  BootGlue();
  // Nothing is open yet, so this call must leave no line. Of the five calls only the first show
  // and the first hide after it reach the ad service.
  tq_->HideBanner();
  tq_->ShowBanner();
  tq_->ShowBanner();
  EXPECT_TRUE(Outside().TqAds().IsInlineOpen("banner"));
  tq_->HideBanner();
  tq_->HideBanner();
  EXPECT_FALSE(Outside().TqAds().IsInlineOpen("banner"));
  EXPECT_THAT(AdCalls(), ElementsAre("OpenAd banner", "CloseAd banner"));
}

TEST_F(TQManagerTest, WinAndLossPanelsShowTheNativeAdWhileOnScreen) {
  BootGlue();
  EXPECT_FALSE(tq_->load_msg->Object().ActiveSelf());
  // The frame keeps its width and takes 0.56 of it as its height.
  EXPECT_FLOAT_EQ(tq_->load_msg->SizeDelta.y, tq_->load_msg->SizeDelta.x * 0.56f);
  // Opened first so that the win panel has a banner to take down before its native ad appears.
  tq_->ShowBanner();
  SceneObject& win = engine_->CreateObject("Win panel");
  // The hook acts as soon as it is added to an active object; no frame is needed.
  win.AddComponent<TqWinsettle>();
  EXPECT_TRUE(tq_->load_msg->Object().ActiveSelf());
  EXPECT_FALSE(tq_->showBanner);
  win.SetActive(false);
  EXPECT_FALSE(tq_->load_msg->Object().ActiveSelf());
  // The list ends with the native ad closing: hiding the panel does not bring the banner back.
  EXPECT_THAT(AdCalls(), ElementsAre("OpenAd banner", "CloseAd banner", "OpenYsAd load_msg", "CloseAd load_msg"));

  // While the quit panel is up the loss panel's native ad stays away.
  tq_->ShowQuit();
  SceneObject& lose = engine_->CreateObject("Lose panel");
  lose.AddComponent<TqLoseSettle>();
  EXPECT_FALSE(tq_->load_msg->Object().ActiveSelf());
  EXPECT_FALSE(Outside().TqAds().IsInlineOpen("load_msg"));
}

TEST_F(TQManagerTest, TheMainViewShowsThePushItemTwoSecondsAfterTheLoadingScreen) {
  BootGlue();
  SceneObject& before = engine_->CreateObject("Menu before loading");
  before.AddComponent<TqMainView>();
  // Longer than the two-second wait, so the item is held back by the unset flag and not by the
  // time.
  RunFor(2.5);
  EXPECT_FALSE(tq_->pushItem->Object().ActiveSelf());  // loading screen not finished yet

  tq_->firstIntoMainView = true;
  SceneObject& menu = engine_->CreateObject("Menu");
  // Kept inactive while the component is added, so that the wait starts at the SetActive(true)
  // below.
  menu.SetActive(false);
  menu.AddComponent<TqMainView>();
  menu.SetActive(true);
  RunFor(1.9);
  EXPECT_FALSE(tq_->pushItem->Object().ActiveSelf());
  // 1.9 + 0.2 seconds is 2.1, just past the wait, which puts the appearance between the two
  // checks.
  RunFor(0.2);
  EXPECT_TRUE(tq_->pushItem->Object().ActiveSelf());
  EXPECT_TRUE(Outside().TqAds().IsInlineOpen("mini_video"));

  // Leaving the view before the two seconds cancels the wait.
  menu.SetActive(false);
  EXPECT_FALSE(tq_->pushItem->Object().ActiveSelf());
  menu.SetActive(true);
  RunFor(1.0);
  menu.SetActive(false);
  // Three seconds after the view was shown, well past the moment the cancelled wait would have
  // ended.
  RunFor(2.0);
  EXPECT_FALSE(tq_->pushItem->Object().ActiveSelf());
}

TEST_F(TQManagerTest, BackKeyOpensTheQuitPanelOnceAndPausesTheGame) {
  BootGlue();
  // Both presses fall within the half second run below. The second comes while the panel is
  // already up and the game is paused, and must not open another ad.
  PlayScenario(R"({"t": 0.1, "key": "escape"}
{"t": 0.3, "key": "escape"})");
  RunFor(0.5);
  EXPECT_TRUE(tq_->showQuitGame);
  EXPECT_TRUE(tq_->quitObj->ActiveSelf());
  EXPECT_FLOAT_EQ(engine_->TimeScale(), 0.0f);
  EXPECT_THAT(AdCalls(), ElementsAre("CloseAd load_msg", "OpenAd exit_game", "CloseAd mini_video"));

  // Closing undoes all three effects of opening: the pause, the visible panel and the flag that
  // makes a further Back press do nothing.
  tq_->CloseQuit();
  EXPECT_FLOAT_EQ(engine_->TimeScale(), 1.0f);
  EXPECT_FALSE(tq_->quitObj->ActiveSelf());
  EXPECT_FALSE(tq_->showQuitGame);
  // No main view in this scene: the push item stays hidden.
  EXPECT_FALSE(tq_->pushItem->Object().ActiveSelf());
}

TEST_F(TQManagerTest, ChannelsWithTheirOwnExitDialogOpenIt) {
  BootGlue(R"({"exitSupported": true})");
  PlayScenario(R"({"t": 0.1, "key": "escape"})");
  RunFor(0.3);
  // Compared with the plain quit panel, there is no CloseAd for mini_video on this path.
  EXPECT_THAT(AdCalls(), ElementsAre("CloseAd load_msg", "OpenAd exit_game"));
  // The desktop's stand-in for the channel's dialog is the quit panel.
  EXPECT_TRUE(tq_->quitObj->ActiveSelf());
  EXPECT_FLOAT_EQ(engine_->TimeScale(), 0.0f);
}

TEST_F(TQManagerTest, QuitPanelButtonsAndPrivacyPagesAreReachableByName) {
  BootGlue(R"({"privacyPolicyUrl": "https://pages.example/privacy", "userAgreementUrl": "https://pages.example/terms"})");
  // The operations are found by tag and name, so renaming one of these methods breaks scenarios
  // without a compile error; the check for scenario-error lines catches that. ShowQuit comes
  // before QuitGame so that there is a pause to lift.
  PlayScenario(R"({"t": 0.1, "invoke": {"tag": "TQManager", "op": "ShowYins"}}
{"t": 0.2, "invoke": {"tag": "TQManager", "op": "ShowUserAgree"}}
{"t": 0.3, "invoke": {"tag": "TQManager", "op": "ShowQuit"}}
{"t": 0.4, "invoke": {"tag": "TQManager", "op": "QuitGame"}})");
  RunFor(0.6);
  auto urls = TraceOf("url");
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[0]["address"], "https://pages.example/privacy");
  EXPECT_EQ(urls[1]["address"], "https://pages.example/terms");
  // The trace shows what was asked for and opened_ what reached the opener, which here records the
  // address instead of starting a browser.
  EXPECT_THAT(opened_, ElementsAre("https://pages.example/privacy", "https://pages.example/terms"));
  EXPECT_THAT(TraceOf("scenario-error"), IsEmpty());
  // Quitting lifts the pause and asks the application to end.
  EXPECT_FLOAT_EQ(engine_->TimeScale(), 1.0f);
  EXPECT_TRUE(engine_->Service<Input>().QuitRequested());
}

TEST_F(TQManagerTest, TheDebugPanelIsReachableOnlyInATestBuild) {
  for (bool testBuild : {false, true}) {
    SCOPED_TRACE(testBuild ? "test build" : "player build");
    // Replaces both pointers in each round, so nothing from the engine torn down below is used
    // again.
    BootGlue(testBuild ? R"({"isTest": true})" : "{}");
    EXPECT_EQ(tq_->GMButton->ActiveSelf(), testBuild);
    EXPECT_FALSE(tq_->GMPanel->ActiveSelf());
    // Called directly, without the button: hiding the button is not enough, and the call itself
    // must do nothing in a player build.
    tq_->OpenGM();
    EXPECT_EQ(tq_->GMPanel->ActiveSelf(), testBuild);
    TearDown();
  }
}

TEST_F(TQManagerTest, ASecondGlueObjectLeavesTheFirstInCharge) {
  BootGlue();
  SceneObject& duplicate = Spawn("services/TQManager");
  RunFor(kFrame);
  // The instance must still be the first object, since the fixture and other code may hold on to
  // it.
  EXPECT_EQ(TQManager::Instance(*engine_), tq_);
  EXPECT_EQ(engine_->FindAllWithTag("TQManager").size(), 1u);
  (void)duplicate;
  EXPECT_EQ(engine_->TargetFrameRate(), 30);
}

}  // namespace
}  // namespace shackle::servicestest
