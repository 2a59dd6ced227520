// The bot's use of the prisoner's powers.
#include "app/AutoplayPowers.h"

#include "player/Character.h"

namespace shackle {

namespace {

// The tornado takes officers only this close; the bot walks nearer than that.
constexpr float kTornadoOfficerCircle = 1.0f;
// The laser's beam reaches 20 units; from this far the bot turns to face what it fires at.
constexpr float kLaserFireRange = 7.0f;

}  // namespace

PowerPlay PlanPower(const Character& prisoner, bool spinningBalls) {
  PowerPlay play;
  if (prisoner.ModeTornado) {
    play.press = PowerPlay::Press::Hold;
    play.officerRadius = kTornadoOfficerCircle;
    play.fearless = prisoner.ActiveTornado;
  } else if (prisoner.ModeCyclops) {
    play.press = PowerPlay::Press::Hold;
    play.fireRange = kLaserFireRange;
  } else if (prisoner.ModePolice) {
    play.press = PowerPlay::Press::WhileMoving;
  } else if (spinningBalls) {
    play.press = PowerPlay::Press::Hold;
  }
  return play;
}

}  // namespace shackle
