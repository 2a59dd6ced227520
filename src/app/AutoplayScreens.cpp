// The bot at the daily missions panel the level opens before play: it lets the rows come in, takes
// the money of every completed mission and the gift car when they are offered, and closes the panel,
// as a player collecting the day's rewards would.
#include "app/Autoplay.h"
#include "platform/input/Input.h"
#include "screens/MainDailyMissions.h"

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

}  // namespace shackle
