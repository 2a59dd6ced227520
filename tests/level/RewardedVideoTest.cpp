// The rewarded-video hand-over: a watched video pays once however often its service answers, a failed
// or skipped one pays nothing and shows the notice, and the hub's mediation video sets the flag the
// waiting screens read.
#include "HubFixture.h"
#include "level/RewardedVideo.h"
#include "level/TimerAds.h"

namespace shackle::hubtest {
namespace {

// Checks the reward hand-over at three entry points: the callback that RewardOnce returns,
// WhenRewarded for the channel's video, and the hub's ManageRewardVideo. Each case calls Mark,
// sets off the video or its answers, runs a few frames, and then compares the payments or the flag
// with the notices in the trace. Expected notices are counted per case, so Mark has to come before
// the video. Notices keeps the texts in trace order, which lets one vector comparison check both
// their number and their wording.
std::vector<std::string> Notices(const std::vector<nlohmann::json>& lines) {
  std::vector<std::string> texts;
  for (const auto& j : lines) texts.push_back(j["text"].get<std::string>());
  return texts;
}

const std::string kNoVideo = "暂无视频广告，请稍后重试!";

TEST_F(HubTest, ARewardPaysOnceForAWatchedVideoAndNothingForAnotherAnswer) {
  Boot({});
  struct Case {
    const char* what;
    std::vector<bool> answers;  // what the video service reports, in order
    int paid;
    size_t notices;
  } cases[] = {
      {"watched", {true}, 1, 0},
      {"watched, answered twice", {true, true}, 1, 0},
      {"skipped", {false}, 0, 1},
      {"skipped, then a stray success", {false, true}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mark();
    int paid = 0;
    auto answer = RewardOnce(*Hub(), [&paid] { ++paid; });
    // The first answer settles the matter: for false then true, the count stays 0 and only the one
    // notice appears.
    for (bool watched : c.answers) answer(watched);
    RunFor(0.05);
    EXPECT_EQ(paid, c.paid);
    // The vector holds c.notices copies of the text, so 0 expects an empty list.
    EXPECT_EQ(Notices(TraceOf("notice")), std::vector<std::string>(c.notices, kNoVideo));
  }
  // An answer after the asker is gone pays nothing.
  int paid = 0;
  auto late = RewardOnce(*Hub(), [&paid] { ++paid; });
  // Loading the active scene again takes away the hub that asked, and the frames that follow give
  // the load time to happen before the late answer.
  engine_->LoadScene(engine_->ActiveSceneIndex());
  RunFor(0.1);
  late(true);
  EXPECT_EQ(paid, 0);
}

TEST_F(HubTest, TheChannelVideoPaysWhenWatchedAndSaysSoWhenSkippedOrMissing) {
  Boot({});
  struct Case {
    const char* what;
    bool ready, watched;
    int paid;
  } cases[] = {
      {"watched", true, true, 1},
      {"skipped", true, false, 0},
      {"no video", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outside().Readiness().SetAllReady(c.ready);
    ASSERT_NE(Outside().Headless(), nullptr);
    Outside().Headless()->SetWatchedToTheEnd(c.watched);
    Mark();
    int paid = 0;
    WhenRewarded(*Hub(), "home_kwpd", [&paid] { ++paid; });
    RunFor(0.05);
    EXPECT_EQ(paid, c.paid);
    // Each case ends in either a payment or one notice, so the expected number of notices follows
    // from paid.
    EXPECT_EQ(Notices(TraceOf("notice")), std::vector<std::string>(c.paid ? 0 : 1, kNoVideo));
  }
}

TEST_F(HubTest, TheMediationVideoSetsTheHandOverFlagOnlyWhenWatched) {
  Boot({});
  TimerAds* ads = TimerAds::Instance(*engine_);
  ASSERT_NE(ads, nullptr);
  struct Case {
    const char* what;
    bool ready, watched, flagged;
  } cases[] = {
      {"watched", true, true, true},
      {"skipped", true, false, false},
      {"no video", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same instance serves all the cases, so without this reset the flag set by the watched
    // video would still be true in the skipped one.
    ads->RewardedVideoAdClosed = false;
    Outside().Readiness().SetAllReady(c.ready);
    Outside().Headless()->SetWatchedToTheEnd(c.watched);
    Mark();
    Hub()->ManageRewardVideo("ExtraStartBonus:2");
    RunFor(0.05);
    // The placement is recorded even when the video is skipped or there is none; only the flag
    // depends on the outcome.
    EXPECT_EQ(ads->AdPlacement, "ExtraStartBonus:2");
    EXPECT_EQ(ads->RewardedVideoAdClosed, c.flagged);
    EXPECT_EQ(Notices(TraceOf("notice")).size(), c.flagged ? 0u : 1u);
  }
}

}  // namespace
}  // namespace shackle::hubtest
