// The police helicopter of a helicopter boss level, tag "Helicopter". It wanders between the officers'
// patrol points sweeping the ground with a circling spotlight; once the spotlight finds the prisoner, or
// any alarm goes off (ChaseCharacter), it chases him from above. Hovering within 4 units of him
// (measured flat) it locks on: a warning sign follows him, the homing tone plays, and when the tone ends
// a rocket is fired at where he stands then. After three rockets it breaks off for at least 3 s.
//
//   if (SceneObject* o = engine.FindWithTag("Helicopter"))
//     if (auto* helicopter = o->GetComponent<Helicopter>()) helicopter->ChaseCharacter();
#pragma once

#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"

namespace shackle {

class MainGame;
class PrisonerDuty;

class Helicopter : public Component {
 public:
  static constexpr float kLockOnDistance = 4.0f;    // flat distance to the prisoner
  static constexpr float kWanderSpeed = 2.0f;       // units per second
  static constexpr float kChaseSpeed = 8.0f;
  static constexpr float kBeamOutSpeed = 2.0f;      // the spotlight going back out while wandering
  static constexpr float kBeamGatherSpeed = 10.0f;  // the spotlight gathering under it in a chase
  static constexpr float kBeamTurnSpeed = 80.0f;    // degrees per second the beam circles
  static constexpr int kRocketsPerAttack = 3;
  static constexpr double kBreakSeconds = 3.0;      // from the last rocket of an attack to searching again

  // ---- Fields, in the order the scene editor lists them ----
  ObjectRef Character;        // run time: the prisoner (the hub's)
  TemplateRef Sign;           // the warning sign, carrying SignRocket
  TemplateRef Rocket;         // the rocket, carrying Rocket
  ObjectRef Object_Sign;      // run time: the sign of the current lock-on
  ObjectRef All_Point_Patrol; // run time: "All Point Patrol"; its children are the wander points
  ObjectRef SpotLight;        // the beam's end: its local position (under the pivot) is moved
  ObjectRef PointSpotLight;   // the pivot the beam circles about
  int LengthOfRocket = 0;     // run time: rockets of the current attack
  float RadiusSearch = 2.0f;  // radius of the spotlight's search sphere
  double Rate = 0.0;          // run time: physics-clock time before which no lock-on starts
  float Timer = 3.0f;         // seconds between lock-ons
  Vector3 PointMouvement;     // run time: where it is heading
  bool Chase = false;
  bool PlayClip = false;      // run time: the rotor sound has been started
  Ref<AudioSource> AS;
  AudioClipRef ClipHelicopter, ClipHoming, ClipRocket;  // rotor; lock-on tone (its length is the lock-on); launch
  Ref<MainGame> MG;
  int MaskSearch = 256;       // bit mask of the layers the spotlight senses

  // Alarm: the chase starts (also during the break after an attack; the spotlight still rests then).
  void ChaseCharacter() { Chase = true; }
  // Delayed calls by name: the lock-on's rocket, and the end of the break.
  void ShotRocket();
  void ResetRocket() { LengthOfRocket = 0; }

  // Seconds until the pending rocket leaves, or a negative number when none is pending (for the bot).
  double SecondsToShot() const;
  // Where the beam meets the ground now, and that point `seconds` ahead while it circles (for the bot).
  Vector3 BeamSpot() const;
  Vector3 BeamSpotAfter(double seconds) const;
  // Whether the beam is searching (wandering and not resting after an attack).
  bool Searching() const { return !Chase && LengthOfRocket < kRocketsPerAttack; }

  void OnStart() override;
  void OnFrame() override;
  void OnPhysicsStep() override;

  static void Describe(ClassBuilder<Helicopter>& c);

 private:
  PrisonerDuty* Prisoner() const;
  // The prisoner is out of reach: caught, escaped or hidden (or there is none).
  bool PrisonerGone() const;
  void ChooseWanderPoint();
  void LockOn();
  void Wander();
  void BreakOff();

  double shotDueAt_ = -1.0;  // physics-clock time of the pending ShotRocket
};

}  // namespace shackle
