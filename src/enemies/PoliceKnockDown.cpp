// An officer knocked out (the limp tumble, stars, a layer of its own), getting up again, and the start and
// reset of its patrol around play.
#include "enemies/Police.h"

#include "level/SavedKeys.h"
#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

// ---- Knock-out and getting up ---------------------------------------------------------------------

void Police::DeathFromCharacter() { Death(Character.Get()); }

void Police::Death(SceneObject* PointExplosion) {
  if (LevelLost() || PrisonerWasted()) return;
  BossHit();
  if (Health > 0) {
    Health -= 1;
    BossHitAbsorbed();
    return;
  }
  if (Types == Type::Boss_Dive) {
    StopPoliceDive = false;
    Dive = false;
  }
  Suspicion = false;
  StopSearch = true;
  Detected = false;
  Chase = false;
  DeathPolice = true;
  Show(ExclamationMark, false);
  SetSubtreeLayer(Object(), kLayerKnockedOut);
  Show(Radar, false);
  if (NMA) NMA->SetEnabled(false);
  if (AS && !ClipHurt.empty()) {
    const AudioClipRef& clip = ClipHurt[size_t(Rand().Range(0, int(ClipHurt.size())))];
    if (clip) AS->PlayOneShot(clip);
  }
  Show(FX_StarStunned, true);

  // The limp tumble: the body takes over from the agent.
  if (auto* body = Object().GetComponent<Body>()) {
    body->Kinematic = false;
    auto* prisoner = Prisoner();
    if (prisoner && prisoner->HasCyclops()) {
      body->AddExplosionForce(500.0f, Object().Position(), 0.0f);
      body->AddForce(Character->Forward() * 10.0f, ForceMode::Impulse);
    } else {
      Vector3 from = PointExplosion ? PointExplosion->Position() : Object().Position();
      body->AddExplosionForce(75.0f, from, 0.0f);
      body->AddForce(Vector3::Up() * 5.0f, ForceMode::Impulse);
    }
  }

  SetPose(false, false);
  if (Types == Type::Boss_Trawl) ShowLauncher(false);
  SetTrigger("RagDoll");
  SetColliders(VerticalCapsule, false);
  SetColliders(HorizontalCapsule, true);
  if (!InGuideScene()) Show(Matraque_Electrique, false);

  ProgressStore& saved = Saved(GetEngine());
  saved.AddInt(keys::kLengthMissionPanel02, 1);
}

void Police::GettingUp() {
  if (auto* body = Object().GetComponent<Body>()) {
    body->Kinematic = true;
    body->SetVelocity(Vector3::Zero());
    body->SetAngularVelocity(Vector3::Zero());
  }
  SetColliders(VerticalCapsule, true);
  SetColliders(HorizontalCapsule, false);
  Vector3 p = Object().Position();
  Object().SetPosition({p.x, 0.0f, p.z});
  // The tumble may have left him on his side; he rises facing the way he fell.
  Object().SetEulerAngles({0.0f, Object().EulerAngles().y, 0.0f});
  SetTrigger("Getting Up");
  Invoke("ResetPolice", kResetDelay);
  Show(FX_StarStunned, false);
}

void Police::BeginPatrol(const ObjectRef& prisoner) {
  // Play begins: the prisoner becomes the target, a patrol point is chosen, deciding starts.
  Character = prisoner;
  RandomPoint();
  StopSearch = false;
}

void Police::ResetPolice() {
  if (NMA) {
    NMA->SetEnabled(true);
    NMA->Resume();
  }
  Suspicion = false;
  StopSearch = false;
  Detected = false;
  Chase = false;
  DeathPolice = false;
  Vector3 p = Object().Position();
  Object().SetPosition({p.x, 0.0f, p.z});
  SetSubtreeLayer(Object(), kLayerStanding);
  if (!FollowVehicle) {
    Show(Radar, true);
    RandomPoint();
  }
}

}  // namespace shackle
