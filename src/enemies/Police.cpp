// The police officer's states: patrol, sensing, chase, the catch, confusion under the disguise and the car
// chase. Knock-out and getting up are in PoliceKnockDown.cpp, the boss kinds' behaviour in PoliceBoss.cpp,
// what every state uses (the prisoner as the officer sees him, the agent, the poses) in PoliceHelpers.cpp.
#include "enemies/Police.h"

#include "level/MainGame.h"
#include "level/SavedKeys.h"
#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

SHACKLE_COMPONENT(Police)

// The prisoner and the follow camera sit in the folder above this one: they are reached through their
// faces (PrisonerDuty, CameraCues), and an absent one is simply skipped.

void Police::Describe(ClassBuilder<Police>& c) {
  SHACKLE_FIELD(c, Character);
  SHACKLE_FIELD(c, ExclamationMark);
  SHACKLE_FIELD(c, Radar);
  SHACKLE_FIELD(c, FX_StarStunned);
  SHACKLE_FIELD(c, FX_PoliceGhost);
  SHACKLE_FIELD(c, Matraque_Electrique);
  SHACKLE_FIELD(c, Police_Ghost);
  SHACKLE_FIELD(c, RPG);
  SHACKLE_FIELD(c, Swat_Props);
  SHACKLE_FIELD(c, Swat_Accessories);
  SHACKLE_FIELD(c, ListCloneSummons);
  SHACKLE_FIELD(c, BossSummons);
  SHACKLE_FIELD(c, LengthAnimationDive);
  SHACKLE_FIELD(c, LengthPoliceGhost);
  SHACKLE_FIELD(c, LengthCloneSummons);
  SHACKLE_FIELD(c, Health);
  SHACKLE_FIELD(c, RadiusDetected);
  SHACKLE_FIELD(c, RadiusSuspicion);
  SHACKLE_FIELD(c, WalkingSpeed);
  SHACKLE_FIELD(c, RunningSpeed);
  SHACKLE_FIELD(c, AM);
  SHACKLE_FIELD(c, Point_Ghost);
  SHACKLE_FIELD(c, Point_Summons);
  SHACKLE_FIELD(c, PointPatrol);
  SHACKLE_FIELD(c, OffSet);
  SHACKLE_FIELD(c, CurrentPoint);
  SHACKLE_FIELD(c, CurrentSuspicionPoint);
  SHACKLE_FIELD(c, PointCloneSummons);
  SHACKLE_FIELD(c, StopSearch);
  SHACKLE_FIELD(c, Detected);
  SHACKLE_FIELD(c, FollowVehicle);
  SHACKLE_FIELD(c, Chase);
  SHACKLE_FIELD(c, DeathPolice);
  SHACKLE_FIELD(c, Suspicion);
  SHACKLE_FIELD(c, Determining);
  SHACKLE_FIELD(c, Confused);
  SHACKLE_FIELD(c, StopPoliceDive);
  SHACKLE_FIELD(c, ActivePoliceDive);
  SHACKLE_FIELD(c, DisabledSummons);
  SHACKLE_FIELD(c, Dive);
  SHACKLE_FIELD(c, Tracking_CloseSummons);
  SHACKLE_FIELD(c, CloneSummons_GoToPoint);
  SHACKLE_FIELD(c, Trawl_Reloaded);
  SHACKLE_FIELD(c, TrackRPG);
  SHACKLE_FIELD(c, ActiveClip);
  SHACKLE_FIELD(c, Clothes);
  SHACKLE_FIELD(c, VerticalCapsule);
  SHACKLE_FIELD(c, HorizontalCapsule);
  SHACKLE_FIELD(c, RadarCollider);
  SHACKLE_FIELD(c, Mask);
  SHACKLE_FIELD(c, AS);
  SHACKLE_FIELD(c, ClipElectricity);
  SHACKLE_FIELD(c, ClipTrawl_Shoot);
  SHACKLE_FIELD(c, ClipSwat_Hit);
  SHACKLE_FIELD(c, ClipSummons_Duplicate);
  SHACKLE_FIELD(c, ClipHurt);
  SHACKLE_FIELD(c, NMA);
  SHACKLE_FIELD(c, MG);
  SHACKLE_FIELD(c, Types);

  SHACKLE_OPERATION(c, RandomPoint);
  SHACKLE_OPERATION(c, ChaseCharacter);
  c.Operation("Death", &Police::DeathFromCharacter);
  SHACKLE_OPERATION(c, FollowVehicles);
  SHACKLE_OPERATION(c, Celebration);
  SHACKLE_OPERATION(c, ResetPolice);
  SHACKLE_OPERATION(c, GettingUp);
  SHACKLE_OPERATION(c, DetectedPoint);
  SHACKLE_OPERATION(c, Wasted);
  SHACKLE_OPERATION(c, ShowClipElectricity);
  // The net shooter's and the summoner's delayed calls.
  SHACKLE_OPERATION(c, ShotRPG);
  SHACKLE_OPERATION(c, ReloadTrawl);
  SHACKLE_OPERATION(c, ManageSummons);
  // The diver's, the armoured officer's and the ghost caller's delayed calls.
  SHACKLE_OPERATION(c, ResetSwat);
  SHACKLE_OPERATION(c, DisactiveClip);
  SHACKLE_OPERATION(c, ManageGhost);
}

// ---- Lifecycle ------------------------------------------------------------------------------------

void Police::OnCreate() {
  // The patrol points are shared by every officer, in their child order; a summoner's copy brings the
  // list it was copied with.
  PointPatrol.clear();
  if (SceneObject* points = GetEngine().Find("All Point Patrol"))
    for (SceneObject* point : points->Children()) PointPatrol.emplace_back(point);
}

void Police::OnStart() {
  MG = MainGame::Find(GetEngine());
  AS = Object().GetComponent<AudioSource>();
  if (!AM) AM = Object().GetComponent<Animator>();
  if (!NMA) NMA = Object().GetComponent<NavAgent>();
  if (InGuideScene()) return;
  ManageBosses(int(Types));
}

void Police::OnPhysicsStep() {
  // Sensing: the sphere turns a patrolling officer towards where it felt the prisoner.
  if (StopSearch || FollowVehicle || Chase || !Character) return;
  if (PrisonerWasted() || PrisonerInvisible()) return;
  if (Suspicion || Detected) return;
  // Triggers are left out: the officer's own sight cone and touch sphere would sense themselves.
  if (!Physics::CheckSphere(GetEngine(), Object().Position(), RadiusSuspicion, uint32_t(Mask),
                           /*includeTriggers=*/false))
    return;
  SuspicionPoint();
  Suspicion = true;
}

void Police::OnTriggerEnter(const TriggerEvent& trigger) {
  // The touch trigger and the sight cone both alarm the officer.
  SceneObject* other = trigger.other.Get();
  bool isPrisoner = (other && other->CompareTag("Character")) ||
                    (trigger.otherCollider && trigger.otherCollider->Object().CompareTag("Character"));
  if (!isPrisoner || !Character || PrisonerInvisible() || PrisonerWasted()) return;
  if (Confused) {
    ManageConfused(false);
    Confused = false;
  }
  ChaseCharacter();
}

void Police::OnFrame() {
  // 1. Sound mute rule.
  if (AS) {
    int sound = Saved(GetEngine()).GetInt(keys::kSound, 1);
    if (sound == 0) AS->Mute = true;
    if (sound == 1) AS->Mute = false;
  }

  // 2. Boss steps.
  BossFrameSteps();

  // 3. Main decision.
  if (!StopSearch) {
    if (FollowVehicle) {
      if (AgentRunning() && Character) SetDestination(FlatPrisonerPoint());
    } else if (Chase) {
      if (AgentRunning()) {
        if (PrisonerInvisible()) {
          auto* prisoner = Prisoner();
          if (prisoner && prisoner->WearsDisguise()) {
            if (!Confused) {
              ManageConfused(true);
              Confused = true;
            }
          } else {
            Chase = false;
            RandomPoint();
          }
        } else if (Character) {
          SetDestination(FlatPrisonerPoint());
        }
      }
      if (PrisonerInvisible() || PrisonerWasted()) {
        if (LevelLost()) {
          Chase = false;
          RandomPoint();
        }
      } else if (Chase && Character && !BossChaseStep()) {
        if (FlatDistance() <= kCatchDistance) {
          Wasted();
          StopSearch = true;
        }
      }
    } else {
      if (Detected) {
        if (AgentRunning() && Character) SetDestination(FlatPrisonerPoint());
        if (FlatDistance() >= kDetectedGiveUpDistance || PrisonerInvisible()) {
          Detected = false;
          RandomPoint();
        } else if (FlatDistance() <= kCatchDistance && !(Prisoner() && Prisoner()->InTornado())) {
          Wasted();
          StopSearch = true;
          Detected = false;
        }
      } else {
        // Patrolling: a point counts as reached within a fresh random distance of up to one unit.
        if (Distance(Object().Position(), CurrentPoint) <= Rand().Value()) RandomPoint();
      }
      if (Suspicion) {
        Vector3 own = Object().Position();
        Vector3 point{CurrentSuspicionPoint.x, own.y, CurrentSuspicionPoint.z};
        if (Distance(own, point) <= kSuspicionReached || PrisonerInvisible() || PrisonerWasted()) {
          Suspicion = false;
          RandomPoint();
        }
      }
    }
  }

  // 4. The diver's catch in flight.
  BossDiveCatch();
}

// ---- Patrol, suspicion and chase ------------------------------------------------------------------

void Police::SuspicionPoint() {
  SetPose(true, false);
  if (Types == Type::Boss_Trawl) LauncherTo("RPG_Walking");
  SetSpeed(WalkingSpeed);
  CurrentSuspicionPoint = FlatPrisonerPoint();
  SetDestination(CurrentSuspicionPoint);
}

void Police::RandomPoint() {
  // The hub gives every officer the prisoner as play begins; take it from the hub when it has not.
  if (!Character && MG && MG->Character) Character = MG->Character;
  StopSearch = false;
  Suspicion = false;
  SetPose(true, false);
  if (Types == Type::Boss_Trawl) {
    ShowLauncher(true);
    LauncherTo("RPG_Walking");
  }
  if (!PointPatrol.empty()) {
    const ObjectRef& point = PointPatrol[size_t(Rand().Range(0, int(PointPatrol.size())))];
    if (point) {
      Vector3 p = point->Position();
      CurrentPoint = {p.x, Object().Position().y, p.z};
    }
  }
  SetSpeed(WalkingSpeed);
  if (NMA) NMA->Resume();
  SetDestination(CurrentPoint);
  Show(Radar, true);
  Show(Matraque_Electrique, false);
}

void Police::ChaseCharacter() {
  if (DeathPolice) return;
  if (Confused) {
    ManageConfused(false);
    Confused = false;
  }
  if (Chase) return;
  Chase = true;
  StartRunning();
  Show(Radar, false);
}

void Police::DetectedPoint() {
  Suspicion = false;
  StartRunning();
}

// ---- The catch ------------------------------------------------------------------------------------

void Police::Wasted() {
  auto* prisoner = Prisoner();
  // Two officers reaching the prisoner in one frame make one loss.
  if (!prisoner || prisoner->IsCaught() || prisoner->HasEscaped()) return;
  StopAllRoutines();
  Dive = false;
  StopPoliceDive = false;
  StopSearch = true;
  Detected = false;
  Suspicion = false;
  if (NMA) {
    NMA->Stop();
    SetDestination(Object().Position());
  }
  SetPose(false, false);
  if (Types == Type::Boss_Trawl) ShowLauncher(false);
  if (Types == Type::Boss_Dive) {
    // The diver puts the prisoner in the cage without the baton.
    Celebration();
    if (AS && ClipSwat_Hit) AS->PlayOneShot(ClipSwat_Hit);
    prisoner->Catch(false, true);
    return;
  }
  SetTrigger("Matraque");
  if (Matraque_Electrique) {
    Show(Matraque_Electrique, true);
    Invoke("ShowClipElectricity", kBatonSoundDelay);
  } else if (AS && ClipElectricity) {
    AS->PlayOneShot(ClipElectricity);
  }
  Invoke("Celebration", kCelebrationDelay);
  // Caught with the electric baton and caged: the prisoner flashes before he lies down in the cage.
  prisoner->Catch(true, true);
}

void Police::ShowClipElectricity() {
  if (Saved(GetEngine()).GetInt(keys::kSound, 1) != 1 || !Matraque_Electrique || !ClipElectricity) return;
  // The zap comes from the baton's own source; a baton without one uses the officer's.
  AudioSource* source = Matraque_Electrique->GetComponent<AudioSource>();
  if (!source) source = AS.Get();
  if (source) source->PlayOneShot(ClipElectricity);
}

void Police::Celebration() {
  Chase = false;
  StopSearch = true;
  SetDestination(Object().Position());
  SetPose(false, false);
  SetTrigger("Victory");
  Invoke("RandomPoint", kBackToPatrolDelay);
}

// ---- Confusion under the disguise -----------------------------------------------------------------

void Police::ManageConfused(bool Active) {
  if (Active) {
    SetPose(false, false);
    if (Types == Type::Boss_Trawl) ShowLauncher(false);
    SetTrigger("Confused");
    Show(ExclamationMark, true);
    if (CameraCues* camera = Camera()) camera->StartZoomIn();
    SetSpeed(0.0f);
    StartRoutine(DisabledConfused(kConfusedSeconds));
  } else {
    Chase = false;
    Show(ExclamationMark, false);
  }
}

Routine Police::DisabledConfused(double Timer) {
  co_await Seconds(Timer);
  if (Confused) {
    if (!DeathPolice) {
      Chase = false;
      RandomPoint();
    }
    Show(ExclamationMark, false);
    Confused = false;
  }
}

// ---- The car chase --------------------------------------------------------------------------------

void Police::FollowVehicles() {
  SetColliders(VerticalCapsule, false);
  SetColliders(HorizontalCapsule, false);
  Chase = false;
  Detected = false;
  Suspicion = false;
  Confused = false;
  FollowVehicle = true;
  Show(ExclamationMark, false);
  Show(Radar, false);
  StartRunning();
}

}  // namespace shackle
