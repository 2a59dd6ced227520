// The bot at a won level's extra panels, as a player answers them: a gift box is opened with its video
// and the item collected; a box that no video opens, or one that had nothing left to give, is let go;
// the rating prompt is put off (Later), so a soak run never opens the store page in a browser.
#include "app/Autoplay.h"

namespace shackle {

bool Autoplay::AnswerLevelEndScreens() {
  if (Tap("Collect")) {
    giftOpenTapTime_ = -1;
    return true;
  }
  double now = view_.UnscaledTime();
  if (giftOpenTapTime_ < 0 && Tap("Open")) {
    giftOpenTapTime_ = now;
    return true;
  }
  // Still a box to dismiss this long after the open tap: no video opened it, or it held nothing. (While a
  // video plays its card covers the panel, so the dismiss cannot be reached then.)
  if (giftOpenTapTime_ >= 0 && now - giftOpenTapTime_ >= tuning_.reviveWait && Tap("NoThanks")) {
    giftOpenTapTime_ = -1;
    return true;
  }
  return Tap("Later");
}

}  // namespace shackle
