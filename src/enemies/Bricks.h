// A debris piece of a broken wall, tower or piece of furniture: a loose physics body for the level's
// BrickTimer seconds, then it settles (its body and collider go once it is slow), sinks into the floor
// and vanishes. Every breaker adds it to each piece it loosens.
#pragma once

#include "platform/core/Core.h"
#include "platform/physics/PhysicsComponents.h"

namespace shackle {

class MainGame;

class Bricks : public Component {
 public:
  static constexpr float kSettleSpeed = 0.1f;    // a piece this slow loses its body
  static constexpr float kSinkSpeed = 0.25f;     // units per second straight down, once without a body
  static constexpr float kSinkTarget = -4.0f;    // height it sinks towards
  static constexpr float kVanishHeight = -0.5f;  // destroyed at or below this height
  static constexpr double kHapticDelay = 0.5;
  static constexpr int kDefaultBrickTimer = 3;   // used when the scene has no level hub

  Ref<Body> RB;
  Vector3 OriginalPosition;
  bool Down = false;
  bool IncludesHaptic = false;
  Ref<MainGame> MG;

  void ReloadPhysic();
  void ShowHaptic();

  void OnStart() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<Bricks>& c);
};

}  // namespace shackle
