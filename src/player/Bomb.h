// The wrecking ball: a free body dragged on its rope behind the prisoner. It settles at its height once
// it has stopped falling, then slides there; while the level runs, everything it strikes is decided by
// its one contact handler (walls, towers, furniture, cages, officers, doors), through the break steps
// every weapon shares. At the escape its end of the rope is let go.
#pragma once

#include <vector>

#include "level/faces/LoadoutPiece.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/physics/PhysicsComponents.h"

namespace shackle {

class MainGame;

class Bomb : public Component, public LoadoutPiece {
 public:
  // An officer is struck only by a ball moving at least this fast (a cage's threshold is the break
  // steps' kCageRingSpeed).
  static constexpr float kOfficerHitSpeed = 0.5f;
  // The ball counts as no longer falling from this vertical velocity up.
  static constexpr float kSettledFallSpeed = -0.01f;
  static constexpr double kSettleDelay = 0.1;

  TemplateRef Slash_Fire;   // spark where the ball strikes a cage
  TemplateRef Smoke;        // dust cloud where a wall or tower breaks
  TemplateRef Smoke_Toon;   // puff where the ball strikes an officer who still has health
  ObjectRef Connect;        // the ball's end piece; the rope's ball end follows it
  ObjectRef Character;      // run time: the prisoner of the level hub
  ObjectRef Boss_Helicopter;          // run time: the object tagged "Helicopter", or none
  std::vector<ObjectRef> AllPolice;   // run time: the officers, found again after every break
  Ref<Body> RB;
  Vector3 OffSetPosition;    // from the prisoner, on the long rope
  Vector3 OriginalPosition;  // where the loadout creates the ball
  Vector3 OriginalRotation;  // local Euler degrees
  bool UnConnect = false;    // run time: the rope was let go at the escape; officers are safe from it
  bool FreezRotation = false;  // the ball does not roll (rotation about x and z frozen)
  bool StopVelocity = false;   // run time: lock the height at the next frame the ball is not falling
  Ref<AudioSource> AS;
  AudioClipRef ClipWalls, ClipCage;
  Ref<MainGame> MG;

  // Where the loadout places the ball (LoadoutPiece).
  Vector3 StartPosition() const override { return OriginalPosition; }
  Vector3 StartAngles() const override { return OriginalRotation; }
  Vector3 OffsetFromPrisoner() const override { return OffSetPosition; }

  // Lets this ball's end of the rope go: the end piece becomes a loose body of its own.
  void UnConnectRope();

  void OnCreate() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnContactBegin(const ContactEvent& contact) override;

  static void Describe(ClassBuilder<Bomb>& c);

 private:
  Routine Settle();
  void FindPolice();
  // The prisoner's point that keeps where the ball lies: his role's, else his child of that name.
  SceneObject* PointChildBall() const;
  // Whether a strike on an officer counts now (level not lost, no win, rope held, ball fast enough).
  bool MayKnockOut() const;

  float speedBeforeStep_ = 0.0f;
};

}  // namespace shackle
