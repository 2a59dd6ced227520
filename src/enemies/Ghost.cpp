// The ghost's rise, drift, hunt, confusion under the disguise and catch.
#include "enemies/Ghost.h"

#include "level/SavedKeys.h"
#include "level/faces/CameraCues.h"
#include "level/faces/PrisonerDuty.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

// Drives an enemy that rises, patrols random points, hunts the prisoner and catches him. The first
// ChaseCharacter call, from the rise timer or the trigger, sets StartWalking; until then OnFrame
// does nothing. After that OnFrame picks a branch by flags: StopSearch holds the ghost after a
// catch, Chase steers it at the prisoner, and otherwise it drifts to CurrentPoint. Confused marks
// a chase interrupted by the disguise, with Chase left on so that the hunt can resume when the
// timer runs out.
SHACKLE_COMPONENT(Ghost)

void Ghost::Describe(ClassBuilder<Ghost>& c) {
  SHACKLE_FIELD(c, Character);
  SHACKLE_FIELD(c, ExclamationMark);
  SHACKLE_FIELD(c, Matraque_Electrique);
  SHACKLE_FIELD(c, WalkingSpeed);
  SHACKLE_FIELD(c, AM);
  SHACKLE_FIELD(c, PointPatrol);
  SHACKLE_FIELD(c, CurrentPoint);
  SHACKLE_FIELD(c, Chase);
  SHACKLE_FIELD(c, Confused);
  SHACKLE_FIELD(c, StopSearch);
  SHACKLE_FIELD(c, StartWalking);
  SHACKLE_FIELD(c, FollowCharacter);
  SHACKLE_FIELD(c, RadarCollider);
  SHACKLE_FIELD(c, ClipElectricity);
  SHACKLE_OPERATION(c, ChaseCharacter);
  SHACKLE_OPERATION(c, RandomPoint);
  SHACKLE_OPERATION(c, Wasted);
  SHACKLE_OPERATION(c, ShowClipElectricity);
}

// ---- Helpers --------------------------------------------------------------------------------------

PrisonerDuty* Ghost::Prisoner() const { return Character ? Character->GetComponent<PrisonerDuty>() : nullptr; }

bool Ghost::PrisonerCaught() const { return Prisoner() && Prisoner()->IsCaught(); }

// Without a prisoner component this is false, so callers also test Character themselves.
bool Ghost::PrisonerOutOfSight() const {
  const PrisonerDuty* prisoner = Prisoner();
  return prisoner && (prisoner->IsHiddenFromPolice() || prisoner->IsCaught());
}

Vector3 Ghost::FlatPrisonerPoint() const {
  const Vector3 own = Object().Position();
  if (!Character) return own;
  const Vector3 p = Character->Position();
  return {p.x, own.y, p.z};
}

void Ghost::DriftTowards(Vector3 point) {
  const Vector3 own = Object().Position();
  Object().SetPosition(MoveTowards(own, point, WalkingSpeed * DeltaTime()));
  // Turning is skipped when the target has no horizontal offset from the ghost, as there is no
  // direction to face. Callers pass a point at the ghost's own height, which keeps the figure
  // upright.
  if (Distance(Vector3{point.x, 0, point.z}, Vector3{own.x, 0, own.z}) > 1e-4f) Object().LookAt(point);
}

void Ghost::SetPose(bool ghostWalking) {
  if (!AM) return;
  AM->SetBool("Walking", false);
  AM->SetBool("IsRunning", false);
  AM->SetBool("Ghost Walking", ghostWalking);
}

void Ghost::Show(const ObjectRef& object, bool shown) {
  if (object) object->SetActive(shown);
}

// ---- Lifecycle ------------------------------------------------------------------------------------

void Ghost::OnStart() {
  if (!AM) AM = Object().GetComponent<Animator>();
  if (SceneObject* points = GetEngine().Find("All Point Patrol"))
    for (SceneObject* point : points->Children()) PointPatrol.emplace_back(point);
  if (AM) AM->SetTrigger("Ghost Getting UP");
  Invoke("ChaseCharacter", kRiseSeconds);
}

void Ghost::OnTriggerEnter(const TriggerEvent& trigger) {
  const SceneObject* other = trigger.other.Get();
  const bool isPrisoner = (other && other->CompareTag("Character")) ||
                          (trigger.otherCollider && trigger.otherCollider->Object().CompareTag("Character"));
  if (!isPrisoner || !Character || PrisonerOutOfSight()) return;
  if (Confused) {
    // Ending the confusion also clears Chase, so the ChaseCharacter call below can pass its !Chase
    // test and set the pose and radar again.
    ManageConfused(false);
    Confused = false;
  }
  ChaseCharacter();
}

void Ghost::OnFrame() {
  if (!StartWalking) return;
  if (StopSearch) {
    // After a catch it waits for the revive, then goes back to patrolling.
    if (PrisonerCaught()) return;
    Chase = false;
    RandomPoint();
    StopSearch = false;
    return;
  }
  if (Chase) {
    if (PrisonerOutOfSight()) {
      auto* prisoner = Prisoner();
      // Out of sight without the disguise, the prisoner is given up for a patrol point. Under the
      // disguise Chase stays on, and the confusion starts once because Confused blocks a restart
      // on the following frames.
      if (!(prisoner && prisoner->WearsDisguise())) {
        Chase = false;
        RandomPoint();
      } else if (!Confused) {
        ManageConfused(true);
        Confused = true;
      }
      return;
    }
    if (!Character) return;
    // Confused, it holds still (the prisoner is hidden then); otherwise straight at him.
    const Vector3 target = FlatPrisonerPoint();
    DriftTowards(target);
    // Both points share the ghost's height, so this is a horizontal distance, measured after this
    // frame's step.
    if (Distance(Object().Position(), target) <= kCatchDistance) {
      Wasted();
      // Set here as well because Wasted returns early for an escaped prisoner; the next frame then
      // drops the chase and picks a patrol point.
      StopSearch = true;
    }
    return;
  }
  // Patrolling: it catches only a prisoner who passes within reach.
  if (Character && !PrisonerOutOfSight() &&
      Distance(Object().Position(), FlatPrisonerPoint()) <= kCatchDistance) {
    Wasted();
    StopSearch = true;
  }
  const Vector3 own = Object().Position();
  const Vector3 point{CurrentPoint.x, own.y, CurrentPoint.z};
  if (Distance(own, point) <= kPointReached) RandomPoint();
  else DriftTowards(point);
}

// ---- Moves ----------------------------------------------------------------------------------------

void Ghost::ChaseCharacter() {
  if (Confused) {
    ManageConfused(false);
    Confused = false;
  }
  // With FollowCharacter off the ghost doesn't hunt, and this method just starts the patrol.
  // Further calls during a chase skip this block.
  if (!Chase && FollowCharacter) {
    Chase = true;
    SetPose(true);
    for (const Ref<Collider>& collider : RadarCollider)
      if (collider) collider->SetEnabled(true);
  }
  if (!StartWalking) {
    // The point is picked before StartWalking lets OnFrame move the ghost, so one that doesn't
    // chase has a target for its first step.
    RandomPoint();
    StartWalking = true;
  }
}

void Ghost::RandomPoint() {
  SetPose(true);
  if (!PointPatrol.empty()) {
    const ObjectRef& point = PointPatrol[size_t(Rand().Range(0, int(PointPatrol.size())))];
    // If the drawn point no longer exists, CurrentPoint keeps its earlier value.
    if (point) {
      const Vector3 p = point->Position();
      CurrentPoint = {p.x, Object().Position().y, p.z};
    }
  } else {
    CurrentPoint = Object().Position();  // nowhere to go: it floats where it is
  }
  Show(Matraque_Electrique, false);
}

void Ghost::Wasted() {
  auto* prisoner = Prisoner();
  if (!prisoner || prisoner->IsCaught() || prisoner->HasEscaped()) return;
  StopAllRoutines();
  StopSearch = true;
  SetPose(false);
  if (AM) AM->SetTrigger("Matraque");
  if (Matraque_Electrique) {
    Show(Matraque_Electrique, true);
    Invoke("ShowClipElectricity", kBatonSoundDelay);
  }
  prisoner->Catch(true, true);
}

void Ghost::ShowClipElectricity() {
  // The setting is read when the delayed sound is due, so switching sound off just after the catch
  // still silences it. A setting that was never stored counts as on.
  if (Saved(GetEngine()).GetInt(keys::kSound, 1) != 1 || !Matraque_Electrique || !ClipElectricity) return;
  // The baton's own source, or the ghost's where the baton has none (the shipped figure's baton).
  AudioSource* source = Matraque_Electrique->GetComponent<AudioSource>();
  if (!source) source = Object().GetComponent<AudioSource>();
  if (source) source->PlayOneShot(ClipElectricity);
}

// ---- Confusion under the disguise -----------------------------------------------------------------

void Ghost::ManageConfused(bool Active) {
  if (!Active) {
    Chase = false;
    Show(ExclamationMark, false);
    return;
  }
  if (AM) {
    AM->SetBool("Walking", false);
    AM->SetBool("IsRunning", false);
    AM->SetTrigger("Confused");
  }
  Show(ExclamationMark, true);
  if (auto* camera = GetEngine().FindComponent<CameraCues>()) camera->StartZoomIn();
  StartRoutine(DisabledConfused(kConfusedSeconds));
}

Routine Ghost::DisabledConfused(double Timer) {
  // Another path may have ended the confusion during the wait, and then nothing is left to undo.
  co_await Seconds(Timer);
  // It keeps hunting: still disguised, it is fooled again at the next frame.
  if (!Confused) co_return;
  Confused = false;
  Show(ExclamationMark, false);
}

}  // namespace shackle
