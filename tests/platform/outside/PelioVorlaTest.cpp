// The mediation service: remote values, ads with their notifications, sinks, and consent.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "platform/outside/PelioVorla.h"

namespace shackle {
namespace {

using testing_support::RecordingObserver;
using testing_support::ScratchFolder;

// Exercises PelioVorla: typed remote values with caller defaults, ads played through a presenter,
// and notifications sent to sinks by family. The fixture shares one AdReadiness between the test
// and the mediation, so changing it alters availability and can itself send a notification.
// Headless ads finish inside the show call, which lets most tests compare the whole list of names
// at once; the early close test uses sponsor cards and Advance instead. Warnings are read from
// captured stderr, where CountLines counts one per line.
int CountLines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class MediationTest : public ::testing::Test {
 protected:
  // Collects every notification with its family, in order.
  void ListenToAll() {
    for (auto family :
         {AdNotificationFamily::RewardedVideo, AdNotificationFamily::Interstitial, AdNotificationFamily::Banner}) {
      // The family is captured by value since the loop variable changes. The prefix records which
      // sink heard the name, so a notification sent to the wrong family shows up in the list.
      mediation.AddNotificationSink(family, [this, family](const std::string& name) {
        const char* prefix = family == AdNotificationFamily::RewardedVideo  ? "rv:"
                             : family == AdNotificationFamily::Interstitial ? "is:"
                                                                            : "bn:";
        heard.push_back(prefix + name);
      });
    }
  }

  AdReadiness readiness;
  HeadlessAdPresenter headless;
  // Declared after readiness and headless because it is built from them; members are constructed
  // in this order and destroyed in reverse.
  PelioVorla mediation{readiness, headless};
  std::vector<std::string> heard;
};

TEST_F(MediationTest, RemoteValuesComeTypedFromTheFileOrTheDefault) {
  ScratchFolder folder;
  folder.Write("remote-config.json", R"({
    "B_SKIP_LEVEL_REVIVE": true, "I_ADS_IS_MIN_LEVEL": 5, "F_ADS_IS_FREQUENCY_SECONDS": 12.5,
    "F_ADS_RV_TO_IS_COOLDOWN": 30, "I_CORE_BOSSES_SEQUENCE": 4.0, "I_BIG": 9007199254740993})");
  // Capturing starts before the load, so the empty check at the end covers warnings from loading
  // and from the getters, including lookups of absent keys.
  testing::internal::CaptureStderr();
  mediation.LoadRemoteConfig(folder.Path());
  EXPECT_TRUE(mediation.GetRemoteBool("B_SKIP_LEVEL_REVIVE", false));
  EXPECT_EQ(mediation.GetRemoteLong("I_ADS_IS_MIN_LEVEL", 2), 5);
  EXPECT_DOUBLE_EQ(mediation.GetRemoteDouble("F_ADS_IS_FREQUENCY_SECONDS", 25.0), 12.5);
  EXPECT_DOUBLE_EQ(mediation.GetRemoteDouble("F_ADS_RV_TO_IS_COOLDOWN", 25.0), 30.0) << "a whole number is a double";
  EXPECT_EQ(mediation.GetRemoteLong("I_CORE_BOSSES_SEQUENCE", 6), 4) << "a whole-valued double is an integer";
  // This is 2^53 + 1, which a double cannot hold; going through one would give 9007199254740992.
  EXPECT_EQ(mediation.GetRemoteLong("I_BIG", 0), 9007199254740993) << "64-bit values keep every digit";
  // Absent keys take the caller's default.
  EXPECT_FALSE(mediation.GetRemoteBool("B_META_SUPERPOWER", false));
  EXPECT_TRUE(mediation.GetRemoteBool("B_META_SUPERPOWER", true));
  EXPECT_EQ(mediation.GetRemoteLong("I_ADS_IS_FREQUENCY_LEVELS", 1), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// One remote value whose JSON type does not fit the getter that reads it.
struct MistypedCase {
  const char* json;
  const char* key;
  char type;  // the getter used: 'b', 'l' or 'd'
};

TEST_F(MediationTest, AValueOfAnotherTypeGivesTheDefaultAndNamesTheKey) {
  // The less obvious cases: 1 is not accepted as a bool, 2.5 is not whole, and 1e300 is whole but
  // far outside the 64-bit range. Null counts as a wrong type rather than as an absent key, so it
  // must name its key too.
  const MistypedCase cases[] = {
      {R"({"B_X": 1})", "B_X", 'b'},    {R"({"B_X": "true"})", "B_X", 'b'}, {R"({"I_X": 2.5})", "I_X", 'l'},
      {R"({"I_X": true})", "I_X", 'l'}, {R"({"I_X": 1e300})", "I_X", 'l'},  {R"({"F_X": false})", "F_X", 'd'},
      {R"({"F_X": [1]})", "F_X", 'd'},  {R"({"F_X": null})", "F_X", 'd'},
  };
  for (const MistypedCase& c : cases) {
    SCOPED_TRACE(c.json);
    // Both parsing and reading fall inside the capture, so the warning may come from either step.
    testing::internal::CaptureStderr();
    mediation.ParseRemoteConfig(c.json, "remote-config.json");
    // A bool is read with both defaults, since a single read could match by chance. 77 and 7.5
    // appear in none of the JSON texts, so one read is enough for numbers.
    bool rightDefault =
        c.type == 'b'   ? mediation.GetRemoteBool(c.key, true) == true && mediation.GetRemoteBool(c.key, false) == false
        : c.type == 'l' ? mediation.GetRemoteLong(c.key, 77) == 77
                        : mediation.GetRemoteDouble(c.key, 7.5) == 7.5;
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(rightDefault);
    EXPECT_NE(errors.find(std::string("\"") + c.key + "\""), std::string::npos) << errors;
  }
}

TEST_F(MediationTest, MalformedFileWarnsOnceAndEveryValueTakesItsDefault) {
  ScratchFolder folder;
  // This earlier value must not survive a failed load: the getter below has to give the default 2,
  // not 9.
  mediation.SetRemoteValue("I_ADS_IS_MIN_LEVEL", int64_t{9});
  // The texts are a cut-off object, two valid JSON values that are not objects, and something that
  // is not JSON.
  for (const char* text : {R"({"I_ADS_IS_MIN_LEVEL": 5,)", "[5]", "5", "nonsense"}) {
    SCOPED_TRACE(text);
    folder.Write("remote-config.json", text);
    testing::internal::CaptureStderr();
    mediation.LoadRemoteConfig(folder.Path());
    EXPECT_EQ(mediation.GetRemoteLong("I_ADS_IS_MIN_LEVEL", 2), 2);
    std::string errors = testing::internal::GetCapturedStderr();
    // The one warning comes from the load; reading the key afterwards adds none.
    EXPECT_EQ(CountLines(errors), 1) << errors;
    EXPECT_NE(errors.find("remote-config.json"), std::string::npos) << errors;
  }
}

TEST_F(MediationTest, ANumberPastADoubleCostsOnlyItsOwnKey) {
  testing::internal::CaptureStderr();
  mediation.ParseRemoteConfig("{\"I_ADS_IS_MIN_LEVEL\": 5,\n \"F_ADS_RV_TO_IS_COOLDOWN\": 1e400,\n"
                              " \"F_X\": -2e308, \"B_META_GATCH_SKINS\": true}",
                              "remote-config.json");
  // The capture ends before any getter runs, so both warnings must come from parsing.
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(mediation.GetRemoteLong("I_ADS_IS_MIN_LEVEL", 2), 5);
  EXPECT_TRUE(mediation.GetRemoteBool("B_META_GATCH_SKINS", false));
  EXPECT_EQ(mediation.GetRemoteDouble("F_ADS_RV_TO_IS_COOLDOWN", 7.5), 7.5);
  EXPECT_EQ(mediation.GetRemoteDouble("F_X", 7.5), 7.5);
  EXPECT_EQ(CountLines(errors), 2) << errors;
  EXPECT_NE(errors.find("remote-config.json:2: key \"F_ADS_RV_TO_IS_COOLDOWN\" is a number too large"),
            std::string::npos) << errors;
  EXPECT_NE(errors.find("remote-config.json:3: key \"F_X\""), std::string::npos) << errors;
}

TEST_F(MediationTest, RunTimeValuesOverrideTheFile) {
  mediation.ParseRemoteConfig(R"({"B_META_GATCH_SKINS": false, "F_ADS_RV_TO_IS_COOLDOWN": 25.0})", "remote");
  mediation.SetRemoteValue("B_META_GATCH_SKINS", true);
  mediation.SetRemoteValue("F_ADS_RV_TO_IS_COOLDOWN", 3.25);
  // This key is not in the parsed text, so a run-time value can add a key as well as replace one.
  mediation.SetRemoteValue("I_ADS_IS_MIN_LEVEL", int64_t{-1});
  EXPECT_TRUE(mediation.GetRemoteBool("B_META_GATCH_SKINS", false));
  EXPECT_DOUBLE_EQ(mediation.GetRemoteDouble("F_ADS_RV_TO_IS_COOLDOWN", 25.0), 3.25);
  EXPECT_EQ(mediation.GetRemoteLong("I_ADS_IS_MIN_LEVEL", 2), -1);
}

TEST_F(MediationTest, InterstitialShowsWhenAvailableWithItsNotifications) {
  ListenToAll();
  RecordingObserver observer;
  mediation.SetObserver(&observer);
  EXPECT_TRUE(mediation.IsInterstitialAvailable());
  mediation.ShowInsterstitial();
  EXPECT_EQ(heard, (std::vector<std::string>{"is:InterstitialShowSucceeded", "is:InterstitialClosed"}));

  heard.clear();
  readiness.SetReady(PelioVorla::kInterstitialPlacement, false);
  EXPECT_FALSE(mediation.IsInterstitialAvailable());
  mediation.ShowInsterstitial();
  // The first name comes from SetReady, when the interstitial stops being ready; the second comes
  // from the refused show.
  EXPECT_EQ(heard, (std::vector<std::string>{"is:InterstitialLoadFailed", "is:InterstitialShowFailed"}));
  // The observer hears the request both times, whether or not an ad could be shown.
  EXPECT_EQ(observer.lines,
            (std::vector<std::string>{"ad PelioVorla ShowInsterstitial", "ad PelioVorla ShowInsterstitial"}));
}

TEST_F(MediationTest, ReadinessChangesAreAnnouncedOnlyWhenTheyChangeSomething) {
  ListenToAll();
  readiness.SetAllReady(true);  // no change for the interstitial
  readiness.SetReady("level_win", false);
  readiness.SetAllReady(false);
  readiness.SetAllReady(false);
  readiness.SetReady(PelioVorla::kInterstitialPlacement, true);
  // level_win does not touch the interstitial, and the second SetAllReady(false) changes nothing.
  // That leaves one line for the first loss of readiness and one for its return.
  EXPECT_EQ(heard, (std::vector<std::string>{"is:InterstitialLoadFailed", "is:InterstitialReady"}));
}

TEST_F(MediationTest, RewardedVideoReportsAndAnswersItsCallback) {
  ListenToAll();
  std::vector<bool> answers;
  mediation.ShowRewardedVideoAd([&](bool rewarded) { answers.push_back(rewarded); });
  EXPECT_EQ(heard, (std::vector<std::string>{"rv:RewardedOpened", "rv:RewardedTaken", "rv:RewardedClosed"}));

  heard.clear();
  readiness.SetReady(PelioVorla::kRewardedPlacement, false);
  // The rewarded video and the interstitial have separate placements, so switching one off leaves
  // the other available.
  EXPECT_FALSE(mediation.IsRewardedVideoAdAvailable());
  EXPECT_TRUE(mediation.IsInterstitialAvailable());
  mediation.ShowRewardedVideoAd([&](bool rewarded) { answers.push_back(rewarded); });
  EXPECT_EQ(heard, (std::vector<std::string>{"rv:RewardedFailed"}));
  // A video that cannot be shown still answers its callback, with false, so a caller waiting on it
  // is not left hanging.
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

TEST(Mediation, RewardedVideoClosedEarlyAnswersFalse) {
  AdReadiness readiness;
  // Cards take time to play, unlike the headless presenter, which leaves room to close one
  // halfway.
  SponsorCardPresenter cards;
  PelioVorla mediation(readiness, cards);
  std::vector<std::string> heard;
  mediation.AddNotificationSink(AdNotificationFamily::RewardedVideo, [&](const std::string& n) { heard.push_back(n); });
  std::optional<bool> answer;
  mediation.ShowRewardedVideoAd([&](bool rewarded) { answer = rewarded; });
  cards.Advance(1.5f);
  EXPECT_FALSE(answer.has_value()) << "the video is still playing";
  ASSERT_TRUE(cards.Close());
  EXPECT_EQ(answer, false);
  // RewardedTaken is missing: an early close ends the ad without the reward.
  EXPECT_EQ(heard, (std::vector<std::string>{"RewardedOpened", "RewardedClosed"}));
}

TEST_F(MediationTest, NotificationsReachOnlyTheirFamilyAndKnownNames) {
  ListenToAll();
  // Three names are known. The rest are a family prefix with an unknown ending, a bare prefix, a
  // known name in the wrong case and an empty string, and they must reach no sink.
  for (const char* name : {"BannerLoaded", "RewardedTriggered", "InterstitialClicked", "BannerExploded", "Rewarded",
                           "interstitialclosed", ""}) {
    mediation.Notify(name);
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"bn:BannerLoaded", "rv:RewardedTriggered", "is:InterstitialClicked"}));
}

TEST_F(MediationTest, SinksCanLeaveEvenWhileANotificationIsDelivered) {
  std::vector<std::string> heard2;
  // Declared before the first sink so that its callback can capture it by reference. It is 0 at
  // that point and holds the real id by the time a notification is delivered.
  uint32_t second = 0;
  uint32_t first = mediation.AddNotificationSink(AdNotificationFamily::Banner, [&](const std::string& n) {
    heard.push_back(n);
    mediation.RemoveNotificationSink(second);  // the second sink must not hear this one any more
  });
  second =
      mediation.AddNotificationSink(AdNotificationFamily::Banner, [&](const std::string& n) { heard2.push_back(n); });
  // Ids are nonzero and distinct, so 0 can stand for no sink.
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  mediation.Notify("BannerClicked");
  mediation.RemoveNotificationSink(first);
  // Removing an id a second time must do no harm. With both sinks gone, BannerCollapsed is heard
  // by nobody.
  mediation.RemoveNotificationSink(first);
  mediation.Notify("BannerCollapsed");
  EXPECT_EQ(heard, std::vector<std::string>{"BannerClicked"});
  EXPECT_TRUE(heard2.empty());
}

}  // namespace
}  // namespace shackle
