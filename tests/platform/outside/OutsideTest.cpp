// The services built together from one data folder.
#include <gtest/gtest.h>

#include <map>

#include "TestSupport.h"
#include "platform/outside/Outside.h"

namespace shackle {
namespace {

using testing_support::ReadJsonLines;
using testing_support::RecordingObserver;
using testing_support::ScratchFolder;

// Builds OutsideServices from a single set of options and checks that files, callbacks and
// observer all reach the right service. The first test goes headless, where ads answer within the
// call, and follows settings, remote values, links, logs and consent through to the observer's
// lines and the files written. The second goes windowed, where an ad waits on a card until Advance
// has supplied enough time.
TEST(OutsideServices, DataFolderAndShippedSettingsConfigureEveryService) {
  ScratchFolder folder;
  folder.Write("settings.json", R"({"channel": "oppo", "adsReady": false, "adReady": {"level_fail_kwpd": true},
                                    "exitSupported": true})");
  folder.Write("build.json", R"({"privacyPolicyUrl": "https://pages.example.org/p"})");
  folder.Write("remote-config.json", R"({"B_ADS_IS_BEFORE_LEVEL_REWARDS": true})");
  std::vector<std::string> launched;
  // Terms is the one choice stored, so the other consent values must come out false after Dismiss.
  std::map<std::string, int> saved = {{"vozoridozi.gdpr.terms_and_conditions", 1}};
  OutsideServices outside({folder.Path(), false,
                           [&](const std::string& address) {
                             launched.push_back(address);
                             return true;
                           },
                           [&](std::string_view key) {
                             auto it = saved.find(std::string(key));
                             return it == saved.end() ? 0 : it->second;
                           },
                           folder.Path() / "build.json"});
  RecordingObserver observer;
  outside.SetObserver(&observer);

  EXPECT_EQ(outside.TqCore().GetChannel(), "oppo");
  EXPECT_TRUE(outside.TqPay().IsSupportExit());
  EXPECT_TRUE(outside.Mediation().GetRemoteBool("B_ADS_IS_BEFORE_LEVEL_REWARDS", false));
  // level_win has no entry under adReady and falls back to adsReady, false. level_fail_kwpd has
  // its own entry, which wins over that fallback.
  EXPECT_FALSE(outside.TqAds().IsAdReady("level_win"));
  EXPECT_TRUE(outside.TqAds().IsAdReady("level_fail_kwpd"));
  EXPECT_FALSE(outside.Mediation().IsInterstitialAvailable());
  EXPECT_EQ(outside.Cards(), nullptr) << "headless";

  // The optional tells an ad that has not answered apart from one that answered false.
  std::optional<bool> revived;
  outside.TqAds().OpenAd("level_fail_kwpd", [&](bool rewarded) { revived = rewarded; });
  EXPECT_EQ(revived, true) << "headless answers at once";

  // A scenario's "ads: {ready: true}".
  outside.Readiness().SetAllReady(true);
  // SetAllReady replaces what settings.json said, so the interstitial that was unavailable above
  // can now be shown.
  EXPECT_TRUE(outside.Mediation().IsInterstitialAvailable());

  outside.TqCore().OpenPrivacyPolicy();
  EXPECT_EQ(launched, std::vector<std::string>{"https://pages.example.org/p"});

  outside.GetAnalytics().Initialize();
  outside.GetAnalytics().DesignEvent("GameLaunched");
  outside.TqStats().StartLevel("L_1");
  outside.GetHaptics().Heavy();
  outside.Consent().Dismiss();
  EXPECT_TRUE(outside.Mediation().Consent().termsAccepted);
  EXPECT_FALSE(outside.Mediation().Consent().analyticsGranted);

  // The exact list also proves what stays silent: changing readiness, initialising analytics and
  // dismissing consent add no lines.
  EXPECT_EQ(observer.lines,
            (std::vector<std::string>{"ad Tq OpenAd level_fail_kwpd", "url https://pages.example.org/p",
                                      "design GameLaunched", "stats StartLevel L_1 ''", "haptic Heavy"}));
  // Initialize and the design event leave two lines in the file, although the observer heard just
  // the event.
  EXPECT_EQ(ReadJsonLines(folder.Path() / "analytics.jsonl").size(), 2u);
  EXPECT_EQ(ReadJsonLines(folder.Path() / "statistics.jsonl").size(), 1u);
}

TEST(OutsideServices, WindowedPlayShowsCardsDrivenByAdvance) {
  ScratchFolder folder;
  // No consent reader and no build settings path are given here; windowed ads must work without
  // them.
  OutsideServices outside({folder.Path(), true, [](const std::string&) { return true; }, nullptr});
  ASSERT_NE(outside.Cards(), nullptr);
  std::optional<bool> answer;
  outside.Mediation().ShowRewardedVideoAd([&](bool rewarded) { answer = rewarded; });
  outside.Advance(2.0f);
  EXPECT_FALSE(answer.has_value());
  // The two steps add up to exactly 3 s, so reaching the full time has to count as watched,
  // without needing a further frame.
  outside.Advance(1.0f);
  EXPECT_EQ(answer, true);
}

}  // namespace
}  // namespace shackle
