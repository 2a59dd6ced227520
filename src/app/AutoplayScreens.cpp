// The bot's answers to the meta-game screens that open over the menu before play, as a player answers
// them: the daily reward calendar (today's reward claimed, then closed) and the daily missions (the rows
// let in, every completed mission and the gift car taken, then closed).
#include "app/Autoplay.h"

#include "platform/input/Input.h"
#include "platform/ui/Ui.h"
#include "screens/MainDailyMissions.h"
#include "screens/MainDailyReward.h"

namespace shackle {

namespace {

// The rows come in half a second apart, the last 1.5 s after the panel opens; a little more for the
// eye. The taps themselves keep the bot's tap gap, so the coins of a claim fly before the next one.
constexpr double kRowsInSeconds = 1.8;
// What is tapped, in order, while it is shown; the close button last.
constexpr const char* kMissionButtons[] = {"ClaimMoney", "ClaimGift", "Exit"};

}  // namespace

bool Autoplay::AnswerDailyMissions() {
  const auto* screen = view_.FindComponent<MainDailyMissions>();
  if (!screen || !screen->IsActiveAndEnabled()) {
    missionsPanel_ = {};
    return false;
  }
  // Under the panel the stick stays still: a deflection must not start the level behind it.
  input_.SetStick({});
  target_ = {};
  activity_ = Activity::Idle;
  const double now = view_.UnscaledTime();
  if (!(missionsPanel_ == screen->Object().Id())) {
    missionsPanel_ = screen->Object().Id();
    missionsSince_ = now;
  }
  if (now - missionsSince_ < kRowsInSeconds || now - lastTapTime_ < tuning_.tapGap) return true;
  for (const char* operation : kMissionButtons)
    if (Tap(operation)) {
      activity_ = Activity::Tapping;
      break;
    }
  return true;
}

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
