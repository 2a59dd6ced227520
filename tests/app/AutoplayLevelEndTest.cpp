// The bot at the panels a won level may bring before its next-level button: a gift it opens and
// collects when a video opens the box and lets go when none does, and a rating prompt it puts off.
#include <gtest/gtest.h>

#include "BotFixture.h"
#include "platform/store/SavedProgress.h"

namespace shackle::bottest {
namespace {

class BotLevelEnd : public BotScene {
 protected:
  // Wins a started level with these keys saved and runs until the bot has moved on to the next level.
  bool WinAndMoveOn(const std::map<std::string, int>& keys, bool videos) {
    for (const auto& [key, value] : keys) Saved(*engine).SetInt(key, value);
    engine->Service<OutsideService>().Services().Readiness().SetAllReady(videos);
    StartLevel();
    if (!RunUntil(2, [&] { return hub->StartGame; })) return false;
    hub->YouWin();
    return RunUntil(30, [&] {
      if (!bot->LastTap().empty() && taps_.empty()) taps_.push_back(bot->LastTap());
      if (!taps_.empty() && taps_.back() != bot->LastTap()) taps_.push_back(bot->LastTap());
      return bot->LastTap() == "NextLevel";
    });
  }
  std::vector<std::string> taps_;
};

TEST_F(BotLevelEnd, OpensAndCollectsAGiftThenGoesOn) {
  ASSERT_TRUE(WinAndMoveOn({{"ProgressGiftClothes", 2}}, true)) << "last tap: " << bot->LastTap();
  EXPECT_EQ(taps_, (std::vector<std::string>{"Open", "Collect", "NextLevel"}));
  EXPECT_EQ(Saved(*engine).GetInt("AllItemClothes02"), 1);
  EXPECT_EQ(Saved(*engine).GetInt("Clothes"), 1);
}

TEST_F(BotLevelEnd, LetsAGiftGoWhenNoVideoOpensIt) {
  ASSERT_TRUE(WinAndMoveOn({{"ProgressGiftBalls", 3}}, false)) << "last tap: " << bot->LastTap();
  EXPECT_EQ(taps_, (std::vector<std::string>{"Open", "NoThanks", "NextLevel"}));
  EXPECT_EQ(Saved(*engine).GetInt("AllItemBalls02"), 0);
  EXPECT_EQ(Saved(*engine).GetInt("ProgressGiftBalls"), 0);
}

TEST_F(BotLevelEnd, PutsTheRatingOff) {
  ASSERT_TRUE(WinAndMoveOn({{"ShowReview", 6}}, false)) << "last tap: " << bot->LastTap();
  EXPECT_EQ(taps_, (std::vector<std::string>{"Later", "NextLevel"}));
  EXPECT_EQ(Saved(*engine).GetInt("CloseReview"), 0);
}

}  // namespace
}  // namespace shackle::bottest
