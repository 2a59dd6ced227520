// The thrown projectile: it grows to full size and flies at its target officer at a fixed height, its
// blade spinning, and knocks out the first standing officer it meets. A plain shuriken sticks in the
// first wall or tower it meets and drops out of play; one that passes through breaks walls and towers
// as the ball does and flies on. Its box collider is a trigger, so it meets walls without bouncing.
#pragma once

#include <vector>

#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"

namespace shackle {

class MainGame;
class Police;

class Ricochet : public Component {
 public:
  static constexpr float kFlightHeight = 1.25f;
  static constexpr float kGrowSpeed = 10.0f;          // scale units per second, up to (1, 1, 1)
  static constexpr float kBladeSpinDegrees = 1000.0f;  // per second, about the blade's own up axis
  static constexpr float kStickDepth = 0.2f;          // how far a stuck shuriken sinks in
  static constexpr double kStuckLifetime = 5.0;

  TemplateRef Smoke;                  // dust cloud where it breaks a wall or tower
  ObjectRef Character;                // run time: the prisoner of the level hub
  ObjectRef Boss_Helicopter;          // run time: the object tagged "Helicopter", or none
  std::vector<ObjectRef> AllPolice;   // run time: the officers, found again after every break
  ObjectRef Target;                   // run time: the officer it flies at (set by the thrower)
  ObjectRef Child;                    // the spinning blade
  float Speed = 14.0f;                // flight speed, units per second
  bool Stop = false;                  // run time: stuck, no longer moving
  bool Penetrate = false;             // run time: passes through walls and towers, breaking them
  Ref<AudioSource> AS;
  AudioClipRef ClipWalls;
  Ref<MainGame> MG;

  void OnCreate() override;
  void OnFrame() override;
  void OnTriggerEnter(const TriggerEvent& trigger) override;

  static void Describe(ClassBuilder<Ricochet>& c);

 private:
  Police* TargetOfficer() const;
  // The target may be thrown at again.
  void ReleaseTarget();
  // Ends the flight: the target is released and the projectile goes at the end of the frame.
  void Vanish();
  void StickIn();
  void BreakThrough(SceneObject& wall);
  void HitOfficer(SceneObject& officer);
  void FindPolice();
};

}  // namespace shackle
