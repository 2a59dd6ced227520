// The police officer, tag "Police": patrols the shared patrol points, grows suspicious of the prisoner
// within its sensing sphere, chases him once alarmed (an alarm call, a touch or his entering the sight
// cone) and catches him within 1.5 units; the ball knocks it down, it lies limp until its lying animation
// ends, gets up and patrols again; in the escape it runs after the car. Every boss kind is this same
// component: its extra behaviour plugs in at the boss hooks below (set-up, frame steps, chase step, dive
// catch, hit).
//
//   for (SceneObject* o : engine.FindAllWithTag("Police"))
//     if (auto* police = o->GetComponent<Police>()) police->ChaseCharacter();
#pragma once

#include <cstdint>
#include <vector>

#include "platform/animation/Animation.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/nav/NavService.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "level/faces/CameraCues.h"
#include "level/faces/OfficerDuty.h"
#include "level/faces/PrisonerDuty.h"

namespace shackle {

class MainGame;
class PrisonerDuty;

// The hub reaches officers through OfficerDuty, since it may not include this folder.
class Police : public Component, public OfficerDuty {
 public:
  // The officer's kind; numbered like the level's enemy kinds, from Normal 0.
  enum class Type : int32_t {
    Normal = 0,
    Boss_Dive = 1,
    Boss_Swat = 2,
    Boss_Ghost = 3,
    Boss_Helicopter = 4,
    Boss_Trawl = 5,
    Boss_Summons = 6,
  };

  static constexpr int kLayerKnockedOut = 12;
  static constexpr int kLayerStanding = 13;
  static constexpr float kCatchDistance = 1.5f;         // flat distance at which the prisoner is caught
  static constexpr float kDetectedGiveUpDistance = 10.0f;
  static constexpr float kSuspicionReached = 0.2f;      // close enough to the suspicious point
  static constexpr double kConfusedSeconds = 4.5;
  static constexpr double kBatonSoundDelay = 0.3;
  static constexpr double kCelebrationDelay = 2.0;
  static constexpr double kBackToPatrolDelay = 3.5;     // from the cheer to patrol
  static constexpr double kResetDelay = 2.0;            // from getting up to patrol

  // ---- Fields, in the order the scene editor lists them ----
  ObjectRef Character;          // run time: the prisoner, given when play begins
  ObjectRef ExclamationMark;    // shown while confused; optional
  ObjectRef Radar;              // the sight cone, shown while patrolling
  ObjectRef FX_StarStunned;     // stars circling the head while knocked out
  TemplateRef FX_PoliceGhost;
  ObjectRef Matraque_Electrique;  // electric baton with its own audio source; optional
  TemplateRef Police_Ghost;
  ObjectRef RPG;                // net launcher of a net shooter
  std::vector<ObjectRef> Swat_Props;
  std::vector<ObjectRef> Swat_Accessories;
  std::vector<ObjectRef> ListCloneSummons;
  ObjectRef BossSummons;
  int LengthAnimationDive = 0;
  int LengthPoliceGhost = 0;
  int LengthCloneSummons = 0;
  int Health = 0;               // hits absorbed before a hit knocks the officer down
  float RadiusDetected = 0.0f;  // kept for the editor; nothing reads it
  float RadiusSuspicion = 4.0f; // radius of the sensing sphere
  float WalkingSpeed = 1.5f;    // units per second
  float RunningSpeed = 4.0f;
  Ref<Animator> AM;
  ObjectRef Point_Ghost;
  ObjectRef Point_Summons;
  std::vector<ObjectRef> PointPatrol;  // run time: children of "All Point Patrol"
  Vector3 OffSet;               // kept for the editor; nothing reads it
  Vector3 CurrentPoint;
  Vector3 CurrentSuspicionPoint;
  Vector3 PointCloneSummons;
  bool StopSearch = false;      // the main decision step is suspended (busy)
  bool Detected = false;
  bool FollowVehicle = false;
  bool Chase = false;
  bool DeathPolice = false;
  bool Suspicion = false;
  bool Determining = false;     // chosen as a thrown projectile's target (set by the projectile)
  bool Confused = false;
  bool StopPoliceDive = false;
  bool ActivePoliceDive = false;
  bool DisabledSummons = false;
  bool Dive = false;
  bool Tracking_CloseSummons = false;
  bool CloneSummons_GoToPoint = false;
  bool Trawl_Reloaded = false;
  bool TrackRPG = false;
  bool ActiveClip = false;
  std::vector<Ref<MeshRenderer>> Clothes;
  std::vector<Ref<Collider>> VerticalCapsule;    // standing colliders
  std::vector<Ref<Collider>> HorizontalCapsule;  // lying colliders, on only while knocked out
  std::vector<Ref<Collider>> RadarCollider;      // kept for the editor; nothing reads it
  int Mask = 1;                 // bit mask of the layers the sensing sphere finds
  Ref<AudioSource> AS;          // run time: the officer's own source
  AudioClipRef ClipElectricity, ClipTrawl_Shoot, ClipSwat_Hit, ClipSummons_Duplicate;
  std::vector<AudioClipRef> ClipHurt;
  Ref<NavAgent> NMA;
  Ref<MainGame> MG;             // run time: the level hub
  Type Types = Type::Normal;

  // ---- Called by others ----
  // Start (or resume) patrolling towards a random patrol point.
  void RandomPoint();
  // The alarm: chase the prisoner at running speed.
  void ChaseCharacter();
  // A hit; the push of a knock-out comes from `PointExplosion` (the prisoner for the ball and the
  // thrown weapons, the blast itself for TNT and rockets). Null pushes from the officer's own place.
  void Death(SceneObject* PointExplosion);
  // The escape began: run after the car for the rest of the level.
  void FollowVehicles();
  // Cheer after a catch, then patrol again 3.5 s later.
  void Celebration();
  // Back on duty: agent on, every mode cleared, standing layer, patrolling unless in the car chase.
  void ResetPolice();

  // What the hub asks of an officer (OfficerDuty).
  bool IsPursuing() const override { return Detected || FollowVehicle || Chase; }
  bool IsOutOfAction() const override { return DeathPolice; }
  void BeginPatrol(const ObjectRef& prisoner) override;
  void TakeTarget(const ObjectRef& prisoner) override { Character = prisoner; }
  void ResetAfterRevive() override { ResetPolice(); }
  void Alert() override { ChaseCharacter(); }
  // End of the knocked-out period; the lying animation calls it by name when it ends.
  void GettingUp();
  // Run pose at running speed without entering a mode.
  void DetectedPoint();
  // The officer catches the prisoner.
  void Wasted();
  void ShowClipElectricity();

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnTriggerEnter(const TriggerEvent& trigger) override;

  static void Describe(ClassBuilder<Police>& c);

 private:
  void SuspicionPoint();
  void ManageConfused(bool Active);
  Routine DisabledConfused(double Timer);
  // "Death" by name: the weapons of the prisoner push from the prisoner's place.
  void DeathFromCharacter();

  // ---- Boss hooks: each boss kind adds its behaviour here ----
  // The kind's set-up at start, Length being the kind's value.
  void ManageBosses(int Length);
  // Clone gliding, summoner release and aiming, before the main decision of each frame.
  void BossFrameSteps();
  // A boss kind's own chase step in place of the ordinary catch; false when the kind has none now.
  bool BossChaseStep();
  // The diver's catch in flight, after the main decision of each frame.
  void BossDiveCatch();
  // What a hit does to a boss kind before its health is counted (ghosts, armour).
  void BossHit();
  // What a boss kind adds to a hit that its health absorbs (the armoured officer's reel).
  void BossHitAbsorbed();

  // ---- The net shooter and the summoner (PoliceNetShooter.cpp, PoliceSummoner.cpp) ----
 public:
  static constexpr float kNetShotDistance = 5.0f;   // flat distance at which the net shooter stops to fire
  static constexpr double kAimSeconds = 1.0;        // from the shooting pose to the shot ("ShotRPG")
  static constexpr double kReloadSeconds = 5.0;     // from the shot to a net ready again ("ReloadTrawl")
  static constexpr float kSummonDistance = 5.0f;    // flat distance at which the summoner stops to summon
  static constexpr double kSummonSeconds = 1.6;     // from the summon pose to the copies ("ManageSummons")
  static constexpr float kCloneGlideSpeed = 10.0f;  // units per second of a copy gliding to its post
  static constexpr int kClonesBeforeCharge = 3;     // the copies charge once more than this have arrived
  // Net shooter: stop and aim (true), or run on with the launcher carried (false).
  void ManageTrawl(bool Shot);
  // Delayed calls by name: the shot after aiming, and the next net ready.
  void ShotRPG();
  void ReloadTrawl() { Trawl_Reloaded = true; }
  // Summoner, 1.6 s after its summon pose: a copy of itself for each summon post.
  void ManageSummons();
  // On a copy: glide to the post with the agent off (false, `Boss` its summoner), or charge (true).
  void ManageCloneSummons(bool Attack, SceneObject* Boss);
  // The summoner itself charging once its copies stand at their posts.
  void ManageTrackingCloneSummons();

 private:
  void CloneGlidingStep();
  void SummonerReleaseStep();
  void AimingStep();
  bool NetShooterChaseStep();
  bool SummonerChaseStep();
 public:
  // ---- The diver, the armoured (SWAT) officer and the ghost caller ----
  static constexpr float kDiveFrom = 2.0f;             // flat distances between which the diver lunges
  static constexpr float kDiveTo = 4.0f;
  static constexpr float kDiveOvershoot = 3.0f;        // the lunge ends this far past the prisoner
  static constexpr float kDiveExtraSpeed = 2.0f;       // on top of the running speed
  static constexpr int kDivesPerBigJump = 6;           // every sixth lunge is a "Big Jump"
  static constexpr double kDiveSeconds = 2.0;
  static constexpr double kBigJumpSeconds = 2.5;
  static constexpr double kDiveCooldown = 5.0;
  static constexpr double kSwatReelSeconds = 1.5;
  static constexpr double kSwatClipGap = 1.0;          // the hit sound plays at most once in this long
  static constexpr float kArmourMass = 2.0f, kArmourDrag = 0.5f, kArmourAngularDrag = 3.0f;  // a shed piece
  static constexpr double kFirstGhostDelay = 2.0;      // from a hit to the ghost caller's first ghost
  static constexpr double kNextGhostDelay = 5.0;       // between the ghosts of one chain
  static constexpr float kGhostTurn = 53.0f;           // degrees a ghost is turned from its caller
  static constexpr int kHuntingGhosts = 2;             // the first ghosts released hunt the prisoner
  // Lunge at `PointDive` (the flat prisoner point): past it by 3 units at running speed + 2.
  void PoliceDive(Vector3 PointDive);
  // The armoured officer: shed armour, the reel after an absorbed hit, back to running after it, and
  // the end of the one-second gap between hit sounds.
  void ManageSwatAccessories();
  void ManageAnimationHitSwat();
  void ResetSwat();
  void DisactiveClip();
  // The ghost caller: one more ghost, and again 5 s later, until the count of Point_Ghost's children.
  void ManageGhost();

 private:
  // The diver's chase step; the catch of a lunge in flight.
  void DiverChaseStep();
  void DiverDiveCatch();
  Routine UnPoliceDive(double Timer);
  Routine EnabledPoliceDive();
  // One armour piece falls off as a loose physics piece, left where it was in the world.
  void ShedSwatPiece(SceneObject& piece);

  // ---- Helpers ----
  PrisonerDuty* Prisoner() const;
  bool PrisonerWasted() const;
  bool PrisonerInvisible() const;
  bool LevelLost() const;
  bool InGuideScene() const;
  // The prisoner's x and z at the officer's own height, and the distance to it.
  Vector3 FlatPrisonerPoint() const;
  float FlatDistance() const;
  // The walk (true, false), run (false, true) or still (false, false) pose of the kind's bool pair.
  // Off at a run: the camera widens, the running pose and speed, the net launcher carried running.
  void StartRunning();
  void SetPose(bool walking, bool running);
  void SetTrigger(const char* trigger);
  // The net launcher: shown or hidden, and moved to a hand position ("RPG_Walking", "RPG_Running").
  void ShowLauncher(bool shown);
  void LauncherTo(const char* handPosition);
  void SetColliders(const std::vector<Ref<Collider>>& colliders, bool on);
  void SetSubtreeLayer(SceneObject& object, int layer);
  void SetSpeed(float speed);
  bool AgentRunning() const;  // present, on and not stopped
  void SetDestination(Vector3 destination);
  static void Show(const ObjectRef& object, bool shown);
  // The follow camera's face; null in a scene without one.
  CameraCues* Camera() const;
};

}  // namespace shackle
