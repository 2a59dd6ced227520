// How the autoplay bot plays the prisoner's power, as a player would: the press held to spin the
// tornado, fire the laser or spin the two balls; the finger lifted whenever he stands still, so the
// disguise goes on; walking straight at an officer in the tornado; creeping up on a target, facing it,
// while the laser fires. The shuriken, the long rope and the speed need nothing of the finger.
#pragma once

#include "platform/core/Core.h"

namespace shackle {

class Character;

struct PowerPlay {
  enum class Press { None, Hold, WhileMoving };
  Press press = Press::None;
  float officerRadius = -1.0f;  // how close he circles an officer; below 0 the bot's usual distance
  float fireRange = -1.0f;      // within this of the target he faces it and creeps on; below 0 never
  float creep = 0.15f;          // stick deflection while he does
  bool fearless = false;        // nothing can catch him now: officers need no avoiding
};

// The play for the prisoner's equipped power this frame; `spinningBalls` when the level has the
// two-ball rig.
PowerPlay PlanPower(const Character& prisoner, bool spinningBalls);

}  // namespace shackle
