// The two-ball rig: one physics body centred on the prisoner that turns about the vertical axis and
// carries the balls on arms. While a press is held it spins up and the balls swing out to their open
// points; released, it spins down twice as fast and the balls pull in. What the spinning balls strike
// is decided by its contact handler through the break steps every weapon shares.
#pragma once

#include <vector>

#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/physics/PhysicsComponents.h"

namespace shackle {

class MainGame;

class ModeRotationBall : public Component {
 public:
  static constexpr float kSpinUpRate = 1250.0f;    // spin value per second while pressed
  static constexpr float kSpinDownRate = 2500.0f;  // and after release
  static constexpr float kOpenSpeed = 2.0f;        // units per second the balls swing out
  static constexpr float kCloseSpeed = 4.0f;       // and pull in
  static constexpr float kColliderSpeed = 5.0f;    // the colliders follow the balls this fast
  static constexpr double kClipGuardSeconds = 0.5;

  TemplateRef Slash_Fire;               // spark at a cage hit
  TemplateRef Smoke;                    // dust cloud at a wall or tower hit
  TemplateRef Smoke_Toon;               // puff at an officer hit
  ObjectRef Character;                  // run time: the prisoner of the level hub
  ObjectRef Boss_Helicopter;            // run time: the object tagged "Helicopter", or none
  std::vector<ObjectRef> AllPolice;     // run time: the officers, found again after each break
  std::vector<ObjectRef> PointOpen;     // per ball, the local position it swings out to
  std::vector<ObjectRef> PointClose;    // per ball, the local position it pulls in to
  std::vector<ObjectRef> AllBall;       // the balls, same order as the points
  Ref<Body> RB;
  float Speed = 100.0f;                 // spin factor; the spin target is Speed x 5
  float OffSetSpeed = 0.0f;             // run time: current spin value, 0 when still
  float OffSetColliderPosition = 0.0f;  // run time: closed point z minus collider centre z
  bool Drag = false;                    // run time: a press is held
  bool StopPlayClip = false;            // run time: wall-hit sound guard
  std::vector<Ref<SphereCollider>> SC;  // run time: the rig's own sphere colliders, one per ball
  Ref<AudioSource> AS;
  AudioClipRef ClipWalls, ClipCage;
  Ref<MainGame> MG;

  // The wall sound may play again.
  void ReloadPlayClip() { StopPlayClip = false; }

  void OnCreate() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnContactBegin(const ContactEvent& contact) override;

  static void Describe(ClassBuilder<ModeRotationBall>& c);

 private:
  void FindPolice();
  // Moves each ball and collider toward its open (true) or closed point.
  void MoveBalls(bool open, float dt);
  // Whether the prisoner has escaped or been caught.
  bool PrisonerOutOfPlay() const;
  // The wall or tower sound with its haptic, at most once per guard time.
  void WallClip();
};

}  // namespace shackle
