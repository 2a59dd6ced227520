// The hub's side of the progress gifts and the rating prompt: each won level brings both gifts one
// step nearer, and the level-complete panel is followed by the gift panels that are due or, when none
// is, by the rating prompt at its point.
//
// A gift's progress stops at its point until its panel has been shown and closed (the panel starts it
// again from 0), so a gift the player never saw (a bonus-shop level end, a run that ended on the
// panel) waits for the next level end instead of being lost.
#include "level/MainGame.h"

#include "level/SavedKeys.h"
#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

void MainGame::AdvanceGiftProgress() {
  ProgressStore& saved = Saved(GetEngine());
  if (saved.GetInt(keys::kProgressGiftClothes) < kGiftClothesDue) saved.AddInt(keys::kProgressGiftClothes, 1);
  if (saved.GetInt(keys::kProgressGiftBalls) < kGiftBallsDue) saved.AddInt(keys::kProgressGiftBalls, 1);
}

// Both panels due: the clothes' comes first and, as it closes, clears DoubleGift and brings the balls';
// that one, closing with the flag clear, hands on to the boss announcement.
void MainGame::ManageLevelEndGifts() {
  ProgressStore& saved = Saved(GetEngine());
  bool clothes = saved.GetInt(keys::kProgressGiftClothes) == kGiftClothesDue && GiftClothes;
  bool balls = saved.GetInt(keys::kProgressGiftBalls) == kGiftBallsDue && GiftBalls;
  DoubleGift = clothes && balls;
  if (clothes) Show(GiftClothes, true);
  else if (balls) Show(GiftBalls, true);
  if (clothes || balls) return;
  // A gift due in a scene without its panel must not keep the boss announcement away.
  bool due = saved.GetInt(keys::kProgressGiftClothes) == kGiftClothesDue ||
             saved.GetInt(keys::kProgressGiftBalls) == kGiftBallsDue;
  if (due && saved.GetInt(keys::kBossFight) == 5) ManageBossFight();
  int counted = saved.GetInt(keys::kShowReview);
  if (saved.GetInt(keys::kCloseReview) == 0 && counted > 0 && counted % kReviewEvery == 0) Show(PanelRate, true);
}

}  // namespace shackle
