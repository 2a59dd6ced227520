// Ad readiness and the two presenters: answers at once headless; countdown, early close and queue on cards.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/outside/Ads.h"

namespace shackle {
namespace {

// The hook adds one to changes for SetReady and for both SetAllReady calls, which makes 3. Once it
// is removed, the fourth change leaves the count where it was.
TEST(AdReadiness, DefaultPerPlacementAndResetByTheDefault) {
  AdReadiness readiness;
  int changes = 0;
  uint32_t hook = readiness.AddChangeHook([&] { ++changes; });
  EXPECT_TRUE(readiness.IsReady("level_win"));

  readiness.SetReady("level_win", false);
  EXPECT_FALSE(readiness.IsReady("level_win"));
  EXPECT_TRUE(readiness.IsReady("level_fail"));

  readiness.SetAllReady(false);
  EXPECT_FALSE(readiness.IsReady("level_fail"));
  readiness.SetAllReady(true);
  EXPECT_TRUE(readiness.IsReady("level_win")) << "setting the default clears the placement's own value";
  EXPECT_EQ(changes, 3);

  readiness.RemoveChangeHook(hook);
  readiness.SetAllReady(false);
  EXPECT_EQ(changes, 3);
}

// Neither request is followed by Advance or Close, so both callbacks must have run inside Present.
// Only the rewarded kind answers true.
TEST(HeadlessAdPresenter, AnswersAtOnceRewardedWithTheReward) {
  HeadlessAdPresenter presenter;
  std::vector<bool> answers;
  presenter.Present(AdKind::Rewarded, "r", [&](bool rewarded) { answers.push_back(rewarded); });
  presenter.Present(AdKind::Interstitial, "i", [&](bool rewarded) { answers.push_back(rewarded); });
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

// A rewarded card after some seconds of countdown, then perhaps its close button.
struct RewardedCase {
  const char* what;
  // Stepped in frames of 0.1 with the last one trimmed to what is left: 2.9 stops just short of
  // the countdown's end, 3.0 reaches it and 0.0 runs no frame. The 1e-4 slack in the loop keeps
  // rounding in t from adding a sliver of a frame.
  float seconds;
  bool pressClose;
  std::optional<bool> answer;  // nullopt: still on screen
};

TEST(SponsorCardPresenter, RewardedCardPaysOnlyWhenWatchedToTheEnd) {
  const RewardedCase cases[] = {
      {"still counting", 2.9f, false, std::nullopt},
      {"watched to the end", 3.0f, false, true},
      {"closed early", 2.9f, true, false},
      {"closed at once", 0.0f, true, false},
  };
  for (const RewardedCase& c : cases) {
    SCOPED_TRACE(c.what);
    SponsorCardPresenter cards;
    std::optional<bool> answer;
    int calls = 0;
    cards.Present(AdKind::Rewarded, "level_fail_kwpd", [&](bool rewarded) {
      answer = rewarded;
      ++calls;
    });
    // ASSERT ends the test here, since the next lines dereference the optional.
    ASSERT_TRUE(cards.Card().has_value());
    EXPECT_EQ(cards.Card()->placement, "level_fail_kwpd");
    EXPECT_FLOAT_EQ(cards.Card()->secondsLeft, SponsorCardPresenter::kCountdownSeconds);
    // Frames of 1/10 s, as a windowed run would step it.
    for (float t = 0; t + 1e-4f < c.seconds; t += 0.1f) cards.Advance(std::min(0.1f, c.seconds - t));
    if (c.pressClose) {
      EXPECT_TRUE(cards.Close());
    }
    // Compares the optionals themselves, so an expected nullopt also proves that the callback has
    // not run yet.
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(cards.Card().has_value(), !c.answer.has_value());
    // Nothing more happens to a finished card.
    cards.Advance(5.0f);
    // For the three finished cases the one call came earlier and the extra 5 seconds must not add
    // another. For "still counting" those seconds cover the last 0.1, so its first call comes now.
    EXPECT_EQ(calls, 1) << "every card answers exactly once";
    if (!c.answer) {
      EXPECT_EQ(answer, true) << "left alone, the card pays at the end";
    }
  }
}

// Unlike a rewarded card, this one stays up when its time runs out, and closing it answers false
// even after the full wait. With no card left, Close returns false.
TEST(SponsorCardPresenter, InterstitialClosesWithItsButtonAfterTheCountdown) {
  SponsorCardPresenter cards;
  std::optional<bool> answer;
  cards.Present(AdKind::Interstitial, "level_win", [&](bool rewarded) { answer = rewarded; });
  EXPECT_FALSE(cards.Close()) << "the button works only after the countdown";
  cards.Advance(3.5f);
  ASSERT_TRUE(cards.Card().has_value()) << "an interstitial waits for its button";
  EXPECT_TRUE(cards.Card()->closeable);
  EXPECT_FALSE(answer.has_value());
  EXPECT_TRUE(cards.Close());
  EXPECT_EQ(answer, false);
  EXPECT_FALSE(cards.Card().has_value());
  EXPECT_FALSE(cards.Close());
}

TEST(SponsorCardPresenter, LaterRequestsWaitTheirTurnAndMayBeMadeFromACallback) {
  SponsorCardPresenter cards;
  std::vector<std::string> order;
  // This callback runs while "second" is already waiting, so "third" must line up behind it rather
  // than take the free screen.
  cards.Present(AdKind::Rewarded, "first", [&](bool) {
    order.push_back("first");
    // Asking for another ad while the first one closes.
    cards.Present(AdKind::Rewarded, "third", [&](bool) { order.push_back("third"); });
  });
  cards.Present(AdKind::Interstitial, "second", [&](bool) { order.push_back("second"); });
  // The card on screen is not counted as queued.
  EXPECT_EQ(cards.QueuedCount(), 1u);
  uint32_t firstId = cards.Card()->id;

  cards.Advance(3.0f);
  ASSERT_TRUE(cards.Card().has_value());
  EXPECT_EQ(cards.Card()->placement, "second");
  // A new id tells the two cards apart.
  EXPECT_NE(cards.Card()->id, firstId);
  // The wait in the queue does not use up a card's countdown.
  EXPECT_FLOAT_EQ(cards.Card()->secondsLeft, SponsorCardPresenter::kCountdownSeconds);
  cards.Advance(3.0f);
  EXPECT_TRUE(cards.Close());
  ASSERT_TRUE(cards.Card().has_value());
  EXPECT_EQ(cards.Card()->placement, "third");
  // "third" is rewarded, so time alone finishes it, while "second" also needed Close.
  cards.Advance(3.0f);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_FALSE(cards.Card().has_value());
}

}  // namespace
}  // namespace shackle
