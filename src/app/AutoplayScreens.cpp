// The bot's answers to the meta-game screens that open over the menu before play, as a player answers
// them: take what is offered for free, then close the screen.
#include "app/Autoplay.h"

#include "platform/input/Input.h"
#include "platform/ui/Ui.h"
#include "screens/MainDailyReward.h"

namespace shackle {

bool Autoplay::AnswerDailyReward() {
  const auto* calendar = view_.FindComponent<MainDailyReward>();
  if (!calendar || !calendar->IsActiveAndEnabled()) return false;
  // Hands off the stick under the calendar, as under every screen before play.
  input_.SetStick({});
  target_ = {};
  const ObjectRef& claim = calendar->ButtonClaimOpen;
  bool claimable = claim && claim->ActiveInHierarchy();
  bool due = view_.UnscaledTime() - lastTapTime_ >= tuning_.tapGap;
  activity_ = due && Tap(claimable ? "ButtonClaim" : "Exit") ? Activity::Tapping : Activity::Idle;
  return true;
}

}  // namespace shackle
