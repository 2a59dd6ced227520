// The outside services as an engine service: built on the given data folder, moved on by unscaled frame
// time, reporting to one observer across rebuilds, and reading consent from the engine's store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"

namespace shackle {
namespace {

// Runs OutsideService inside a real Engine and checks what Configure, frames, the engine's store
// and the observer do to the services it owns. The fixture gives a test its own data folder; files
// written there before Configure become the settings. Recording notes haptics and ads as short
// lines and drops the last ad argument, so two builds of the services can be compared in one list.
class Recording : public OutsideObserver {
 public:
  std::vector<std::string> seen;
  void OnHaptic(std::string_view type) override { seen.push_back("haptic " + std::string(type)); }
  void OnAd(std::string_view service, std::string_view op, std::string_view) override {
    seen.push_back("ad " + std::string(service) + " " + std::string(op));
  }
};

class OutsideServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run in parallel out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("shacklerun-outside-service-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended before TearDown may have left a folder with this name, and its settings
    // would leak into the test.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the text is in the file before
  // Configure reads it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  std::filesystem::path dir_;
};

TEST_F(OutsideServiceTest, ConfigureReadsTheDataFolder) {
  Write("settings.json", R"({"channel": "huawei", "adsReady": false})");
  Write("remote-config.json", R"({"InterstitialGap": 45})");
  Engine engine;
  OutsideService& outside = engine.Service<OutsideService>();
  outside.Configure(dir_, false);
  EXPECT_TRUE(outside.IsConfigured());
  OutsideServices& s = outside.Services();
  EXPECT_EQ(s.DataFolder(), dir_);
  EXPECT_EQ(s.TqCore().GetChannel(), "huawei");
  // The settings name no placement of their own, so adsReady decides for this one.
  EXPECT_FALSE(s.TqAds().IsAdReady("extra_kwpd"));
  EXPECT_EQ(s.Mediation().GetRemoteLong("InterstitialGap", 0), 45);
  EXPECT_EQ(s.Cards(), nullptr);  // headless: no sponsor cards
}

TEST_F(OutsideServiceTest, WindowedAdsCountDownOnUnscaledFrameTimeWhilePaused) {
  Engine engine;
  OutsideService& outside = engine.Service<OutsideService>();
  outside.Configure(dir_, true);
  ASSERT_NE(outside.Services().Cards(), nullptr);
  // A list rather than a single bool also shows that the callback is answered once.
  std::vector<bool> answers;
  outside.Services().Mediation().ShowRewardedVideoAd([&](bool watched) { answers.push_back(watched); });
  // At time scale 0 an ad counted in scaled time would stay open, and the list would still be
  // empty after all 190 frames, about 3.17 s.
  engine.SetTimeScale(0);
  for (int i = 0; i < 170; ++i) engine.Frame(1.0f / 60.0f);  // 2.83 s: still counting down
  EXPECT_TRUE(answers.empty());
  for (int i = 0; i < 20; ++i) engine.Frame(1.0f / 60.0f);  // past 3 s
  EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(OutsideServiceTest, TheObserverHearsEveryServiceBeforeAndAfterARebuild) {
  Engine engine;
  OutsideService& outside = engine.Service<OutsideService>();
  Recording recording;
  outside.SetObserver(&recording);  // before the services exist
  outside.Configure(dir_, false);
  outside.Services().GetHaptics().Light();
  outside.Services().Mediation().ShowInsterstitial();
  outside.Configure(dir_, false);  // a rebuild keeps the observer
  // The services are fetched again after the second Configure, because a reference taken earlier
  // would belong to the previous build.
  outside.Services().GetHaptics().Failure();
  // Passing null detaches the observer, which is why the Heavy pulse is missing from the expected
  // list.
  outside.SetObserver(nullptr);
  outside.Services().GetHaptics().Heavy();
  EXPECT_EQ(recording.seen,
            (std::vector<std::string>{"haptic Light", "ad PelioVorla ShowInsterstitial", "haptic Failure"}));
}

TEST_F(OutsideServiceTest, ConsentReadsTheEnginesStoreWhenAsked) {
  Engine engine;
  OutsideService& outside = engine.Service<OutsideService>();
  outside.Configure(dir_, false);
  ConsentManager& consent = outside.Services().Consent();
  EXPECT_FALSE(consent.IsTermsAndConditionsAccepted());
  // The values are stored after the consent manager was built and had already answered false, so
  // an answer cached at either moment would fail here.
  Saved(engine).SetInt(std::string(kConsentTermsKey), 1);
  Saved(engine).SetInt(std::string(kConsentAnalyticsKey), 1);
  EXPECT_TRUE(consent.IsTermsAndConditionsAccepted());
  // Dismiss hands the values over even though no dialog was shown. Tailored ads was not stored, so
  // it arrives as false.
  consent.Dismiss();
  EXPECT_TRUE(outside.Services().Mediation().Consent().analyticsGranted);
  EXPECT_FALSE(outside.Services().Mediation().Consent().tailoredAdsGranted);
}

TEST_F(OutsideServiceTest, UnconfiguredUseStaysOutOfThePlayersDataFolder) {
  Engine engine;
  OutsideService& outside = engine.Service<OutsideService>();
  // Asking for the services before Configure builds a headless set on a temporary folder, yet
  // IsConfigured stays false.
  OutsideServices& s = outside.Services();
  EXPECT_FALSE(outside.IsConfigured());
  EXPECT_EQ(s.DataFolder(), std::filesystem::temp_directory_path() / "shacklerun-outside");
  EXPECT_EQ(s.Cards(), nullptr);
}

TEST_F(OutsideServiceTest, NoticesReachTheListener) {
  Engine engine;
  OutsideService& outside = engine.Service<OutsideService>();
  outside.Notice("before any listener");  // goes nowhere, and does not fail
  std::vector<std::string> notices;
  // The listener gets a view, so the text is copied into a string that outlives the call.
  outside.SetNoticeListener([&](std::string_view text) { notices.emplace_back(text); });
  outside.Notice("绿票不足!");
  EXPECT_EQ(notices, std::vector<std::string>{"绿票不足!"});
}

}  // namespace
}  // namespace shackle
