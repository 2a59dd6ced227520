// A ghost released by the ghost caller: it rises from the spot (2 s), then drifts without a navigation
// agent between random patrol points; the first two released hunt the prisoner instead, drifting
// straight at him. A ghost within 1.5 units zaps him with its baton and catches him; the police
// disguise fools it for 4.5 s at a time; after a revive it patrols again. Nothing knocks a ghost out.
//
//   Ghost* ghost = engine.Instantiate(caller.Police_Ghost, at, rotation)->GetComponent<Ghost>();
//   ghost->Character = prisoner;  // before its first frame
//   ghost->FollowCharacter = true;
#pragma once

#include <vector>

#include "platform/animation/Animation.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/physics/PhysicsComponents.h"

namespace shackle {

class PrisonerDuty;

class Ghost : public Component {
 public:
  static constexpr float kCatchDistance = 1.5f;   // flat distance at which it catches
  static constexpr float kPointReached = 0.25f;   // a patrol point counts as reached this close
  static constexpr double kRiseSeconds = 2.0;     // from creation to its first move
  static constexpr double kConfusedSeconds = 4.5;
  static constexpr double kBatonSoundDelay = 0.3;

  // ---- Fields, in the order the scene editor lists them ----
  ObjectRef Character;            // the prisoner; set by the officer that releases it
  ObjectRef ExclamationMark;      // shown while confused
  ObjectRef Matraque_Electrique;  // electric baton with its own audio source; optional
  float WalkingSpeed = 2.0f;      // drifting speed, patrol and hunt alike (units per second)
  Ref<Animator> AM;
  std::vector<ObjectRef> PointPatrol;  // run time: children of "All Point Patrol"
  Vector3 CurrentPoint;           // run time: patrol destination at the ghost's own height
  bool Chase = false;             // hunting the prisoner
  bool Confused = false;          // fooled by the police disguise
  bool StopSearch = false;        // has just caught the prisoner
  bool StartWalking = false;      // has begun to move
  bool FollowCharacter = false;   // hunts the prisoner (the first two ghosts of a caller)
  std::vector<Ref<Collider>> RadarCollider;  // sight triggers, on once the hunt starts
  AudioClipRef ClipElectricity;

  // Start moving, and hunt if FollowCharacter; called by name 2 s after creation and on contact.
  void ChaseCharacter();
  void RandomPoint();
  void Wasted();
  void ShowClipElectricity();

  void OnStart() override;
  void OnFrame() override;
  void OnTriggerEnter(const TriggerEvent& trigger) override;

  static void Describe(ClassBuilder<Ghost>& c);

 private:
  PrisonerDuty* Prisoner() const;
  bool PrisonerCaught() const;
  // Caught, or hidden from the police (a power, the moments after a revive, the disguise).
  bool PrisonerOutOfSight() const;
  // The prisoner's x and z at the ghost's own height.
  Vector3 FlatPrisonerPoint() const;
  // Straight towards `point` by WalkingSpeed this frame, looking at it.
  void DriftTowards(Vector3 point);
  void SetPose(bool ghostWalking);
  void ManageConfused(bool Active);
  Routine DisabledConfused(double Timer);
  void Show(const ObjectRef& object, bool shown);
};

}  // namespace shackle
