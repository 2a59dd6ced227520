// The channel SDK: ads by placement, inline ads, pages, channel, exit dialog and level statistics.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/outside/Tq.h"

namespace shackle {
namespace {

using testing_support::ReadJsonLines;
using testing_support::RecordingObserver;
using testing_support::ScratchFolder;

// Runs the channel SDK's managers without an engine or a window: tests move the card clock by hand
// with Advance, switch readiness themselves, and read results from callbacks, the card presenter
// and the recorded observer lines. The fixture joins one ad manager to the settings, readiness and
// cards that the test also holds, so a change made to those is what the manager sees. The later
// tests build the page, exit and statistics managers directly.
class ChannelAdsTest : public ::testing::Test {
 protected:
  ChannelAdsTest() { ads.SetObserver(&observer); }

  Settings settings;
  AdReadiness readiness;
  SponsorCardPresenter cards;
  // Members are initialised in declaration order, so settings, readiness and cards must stay above
  // the manager that is built from them.
  Tq::ADManager ads{settings, readiness, cards};
  RecordingObserver observer;
};

TEST_F(ChannelAdsTest, RewardedPlacementPaysOnlyWhenWatchedToTheEnd) {
  std::vector<bool> answers;
  ads.OpenAd("level_fail_kwpd", [&](bool rewarded) { answers.push_back(rewarded); });
  ASSERT_TRUE(cards.Card().has_value());
  EXPECT_EQ(cards.Card()->kind, AdKind::Rewarded);
  // Three seconds is the whole countdown, so the rewarded card answers true by itself with no
  // Close call and makes way for the next one.
  cards.Advance(3.0f);

  ads.OpenAd("level_win_kwpd", [&](bool rewarded) { answers.push_back(rewarded); });
  cards.Advance(1.0f);
  ASSERT_TRUE(cards.Close()) << "closed during the countdown";
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
  // Only the two OpenAd calls are reported; finishing or closing a card adds no line.
  EXPECT_EQ(observer.lines, (std::vector<std::string>{"ad Tq OpenAd level_fail_kwpd", "ad Tq OpenAd level_win_kwpd"}));
}

TEST_F(ChannelAdsTest, OtherPlacementsAreInterstitialsThatPayNothing) {
  // Starts empty so that an answer of false can be told apart from no answer at all.
  std::optional<bool> answer;
  ads.OpenAd("level_win", [&](bool rewarded) { answer = rewarded; });
  ASSERT_TRUE(cards.Card().has_value());
  EXPECT_EQ(cards.Card()->kind, AdKind::Interstitial);
  cards.Advance(3.0f);
  // An interstitial needs this Close even after its countdown, and still answers false although it
  // ran the full three seconds.
  ASSERT_TRUE(cards.Close());
  EXPECT_EQ(answer, false);

  ads.OpenAd("exit_game");  // no callback at all
  ASSERT_TRUE(cards.Card().has_value());
  EXPECT_EQ(cards.Card()->placement, "exit_game");
}

TEST_F(ChannelAdsTest, PlacementThatIsNotReadyShowsNothingAndAnswersFalse) {
  readiness.SetReady("level_fail_kwpd", false);
  EXPECT_FALSE(ads.IsAdReady("level_fail_kwpd"));
  EXPECT_TRUE(ads.IsAdReady("level_win_kwpd"));
  std::optional<bool> answer;
  ads.OpenAd("level_fail_kwpd", [&](bool rewarded) { answer = rewarded; });
  // Nothing has advanced the cards, so the answer must have come during OpenAd itself.
  EXPECT_EQ(answer, false);
  EXPECT_FALSE(cards.Card().has_value());

  readiness.SetAllReady(false);
  ads.OpenAd("banner");
  EXPECT_TRUE(ads.InlineAds().empty());
}

TEST_F(ChannelAdsTest, BannerAndNativeAdsStayInlineUntilClosed) {
  const Tq::AdRect frame{{10, 20}, {300, 168}};
  const Tq::AdRect moved{{0, 0}, {100, 56}};
  ads.OpenAd("banner");
  EXPECT_FALSE(cards.Card().has_value()) << "a banner never covers the game";
  ads.OpenYsAd(frame, "load_msg");
  // Opening an open placement again replaces its frame and adds no second entry: the size stays 2
  // and the rect becomes the moved one.
  ads.OpenYsAd(moved, "load_msg");
  ASSERT_EQ(ads.InlineAds().size(), 2u);
  EXPECT_EQ(ads.InlineAds()[0].placement, "banner");
  EXPECT_FALSE(ads.InlineAds()[0].rect.has_value());
  EXPECT_EQ(ads.InlineAds()[1].placement, "load_msg");
  EXPECT_EQ(ads.InlineAds()[1].rect, moved);

  ads.CloseAd("banner");
  // A repeated close changes nothing but is still reported, so the six calls of this test give six
  // lines.
  ads.CloseAd("banner");
  ads.CloseAd("mini_video");  // never opened: nothing to close
  EXPECT_FALSE(ads.IsInlineOpen("banner"));
  EXPECT_TRUE(ads.IsInlineOpen("load_msg"));
  EXPECT_EQ(observer.lines,
            (std::vector<std::string>{"ad Tq OpenAd banner", "ad Tq OpenYsAd load_msg", "ad Tq OpenYsAd load_msg",
                                      "ad Tq CloseAd banner", "ad Tq CloseAd banner", "ad Tq CloseAd mini_video"}));
}

TEST_F(ChannelAdsTest, WhenReadyAdOpensOnceItsPlacementBecomesReady) {
  const Tq::AdRect frame{{0, 1500}, {1080, 300}};
  readiness.SetAllReady(false);
  ads.OpenYsAd(frame, "load_msg");
  // Both placements are unready here. The plain OpenYsAd above is dropped for good, while this
  // call is remembered until its placement becomes ready.
  ads.OpenYsAdWhenReady(frame, "mini_video");
  EXPECT_TRUE(ads.InlineAds().empty());
  EXPECT_TRUE(ads.IsWaitingForReady("mini_video"));

  readiness.SetReady("load_msg", true);
  EXPECT_TRUE(ads.InlineAds().empty()) << "only the waiting placement opens by itself";
  // The ad opens inside this SetReady call, with the frame given earlier; no further call or frame
  // is needed.
  readiness.SetReady("mini_video", true);
  ASSERT_EQ(ads.InlineAds().size(), 1u);
  EXPECT_EQ(ads.InlineAds()[0].placement, "mini_video");
  EXPECT_EQ(ads.InlineAds()[0].rect, frame);
  EXPECT_FALSE(ads.IsWaitingForReady("mini_video"));
}

TEST_F(ChannelAdsTest, ClosingAWaitingAdCancelsIt) {
  readiness.SetAllReady(false);
  ads.OpenYsAdWhenReady({{0, 0}, {10, 10}}, "mini_video");
  ads.CloseAd("mini_video");
  // Readiness arrives after the close, so a request that was still waiting would open here.
  readiness.SetAllReady(true);
  EXPECT_TRUE(ads.InlineAds().empty());
}

TEST(ChannelCore, PagesOpenTheSettingsAddressesAndTheChannelIsNamed) {
  Settings settings;
  settings.privacyPolicyUrl = "https://pages.example.org/privacy";
  settings.userAgreementUrl = "https://pages.example.org/agreement";
  std::vector<std::string> launched;
  // The launcher is replaced by one that records the address and reports success, so no browser
  // opens. The allowed hosts are worked out from the settings at this point, so both addresses
  // have to be set before it.
  WebAddressOpener opener(AllowedHosts(settings), [&](const std::string& address) {
    launched.push_back(address);
    return true;
  });
  Tq::CoreManager core(settings, opener);
  core.OpenPrivacyPolicy();
  core.OpenUserAgreementByWeb();
  EXPECT_EQ(launched, (std::vector<std::string>{settings.privacyPolicyUrl, settings.userAgreementUrl}));
  EXPECT_EQ(core.GetChannel(), "common");
  // Changed after the manager was built: the channel is read from the settings at each call, not
  // copied at construction.
  settings.channel = "huawei";
  EXPECT_EQ(core.GetChannel(), "huawei");
}

TEST(ChannelPay, ExitDialogIsTheGamesOwn) {
  Settings settings;
  Tq::PayManager pay(settings);
  EXPECT_FALSE(pay.IsSupportExit());
  settings.exitSupported = true;
  EXPECT_TRUE(pay.IsSupportExit());

  testing::internal::CaptureStderr();
  // With no dialog set, the request must leave a message on stderr instead of failing silently.
  pay.OpenExitGame();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exit dialog"), std::string::npos);

  int shown = 0;
  pay.SetExitDialog([&] { ++shown; });
  pay.OpenExitGame();
  EXPECT_EQ(shown, 1);
}

TEST(ChannelStatistics, LevelCallsAreAppendedAsJsonLinesAndReported) {
  ScratchFolder folder;
  std::filesystem::path log = folder.Path() / "statistics.jsonl";
  RecordingObserver observer;
  {
    // The inner scope destroys this manager before the second one opens the same log, as two
    // separate runs would.
    Tq::TjManager stats(log);
    stats.SetObserver(&observer);
    stats.StartLevel("L_3");
    stats.FinishLevel("L_3", "");
  }
  {
    // A later run appends to the same log.
    Tq::TjManager stats(log);
    stats.SetObserver(&observer);
    // The score holds quotes and a newline. Both must be escaped in the log, since a raw newline
    // would split the record in two and ReadJsonLines would report text that is not JSON.
    stats.FailLevel("L_4", "\"quoted\"\n");
  }
  auto lines = ReadJsonLines(log);
  ASSERT_EQ(lines.size(), 3u);
  const char* expected[][3] = {
      {"StartLevel", "L_3", ""}, {"FinishLevel", "L_3", ""}, {"FailLevel", "L_4", "\"quoted\"\n"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i]["op"], expected[i][0]);
    EXPECT_EQ(lines[i]["level"], expected[i][1]);
    EXPECT_EQ(lines[i]["score"], expected[i][2]);
    // The time differs on every run, so only its type is checked.
    EXPECT_TRUE(lines[i]["time"].is_string());
  }
  // The observer gets the score unescaped, so the last line contains a real newline.
  EXPECT_EQ(observer.lines, (std::vector<std::string>{"stats StartLevel L_3 ''", "stats FinishLevel L_3 ''",
                                                      "stats FailLevel L_4 '\"quoted\"\n'"}));
}

}  // namespace
}  // namespace shackle
