// The thrown projectile's flight and what it meets.
#include "player/Ricochet.h"

#include "enemies/BreakSteps.h"
#include "enemies/Police.h"
#include "level/MainGame.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/store/SavedProgress.h"
#include "player/Character.h"

namespace shackle {

SHACKLE_COMPONENT(Ricochet)

void Ricochet::Describe(ClassBuilder<Ricochet>& c) {
  SHACKLE_FIELD(c, Smoke);
  SHACKLE_FIELD(c, Character);
  SHACKLE_FIELD(c, Boss_Helicopter);
  SHACKLE_FIELD(c, AllPolice);
  SHACKLE_FIELD(c, Target);
  SHACKLE_FIELD(c, Child);
  SHACKLE_FIELD(c, Speed);
  SHACKLE_FIELD(c, Stop);
  SHACKLE_FIELD(c, Penetrate);
  SHACKLE_FIELD(c, AS);
  SHACKLE_FIELD(c, ClipWalls);
  SHACKLE_FIELD(c, MG);
}

void Ricochet::OnCreate() {
  Engine& engine = GetEngine();
  if (!AS) AS = Object().GetComponent<AudioSource>();
  Boss_Helicopter = engine.FindWithTag("Helicopter");
  FindPolice();
  MG = MainGame::Find(engine);
  if (MG && MG->Character) Character = MG->Character;
  if (!Character) Character = engine.FindWithTag("Character");
  if (AS) {
    const int sound = Saved(engine).GetInt("Sound", 1);
    if (sound == 0) AS->Mute = true;
    else if (sound == 1) AS->Mute = false;
  }
}

void Ricochet::FindPolice() {
  AllPolice.clear();
  for (SceneObject* officer : GetEngine().FindAllWithTag("Police")) AllPolice.emplace_back(*officer);
}

Police* Ricochet::TargetOfficer() const { return Target ? Target->GetComponent<Police>() : nullptr; }

void Ricochet::ReleaseTarget() {
  if (Police* police = TargetOfficer()) police->Determining = false;
}

void Ricochet::Vanish() {
  Stop = true;
  ReleaseTarget();
  GetEngine().Destroy(&Object());
}

void Ricochet::OnFrame() {
  if (Stop) return;
  SceneObject& self = Object();
  Police* target = TargetOfficer();
  // Its officer fell to something else (or is gone): the flight has no point.
  if (!target || target->DeathPolice) {
    Vanish();
    return;
  }
  const float dt = DeltaTime();
  self.SetLocalScale(MoveTowards(self.LocalScale(), Vector3::One(), kGrowSpeed * dt));
  const Vector3 at = Target->Position();
  const Vector3 aim{at.x, kFlightHeight, at.z};
  if (Distance(self.Position(), aim) > 1e-4f) self.LookAt(aim);
  self.SetPosition(MoveTowards(self.Position(), aim, Speed * dt));
  if (SceneObject* blade = Child.Get())
    blade->SetLocalRotation(blade->LocalRotation() * Quaternion::AngleAxis(kBladeSpinDegrees * dt, Vector3::Up()));
}

void Ricochet::OnTriggerEnter(const TriggerEvent& trigger) {
  SceneObject* other = trigger.other.Get();
  if (Stop || !other || other->IsDestroying()) return;
  // Only solid parts count: an officer's sight cone or reach is a trigger of his too.
  if (const auto* collider = dynamic_cast<const Collider*>(trigger.otherCollider); collider && collider->IsTrigger)
    return;
  if (other->CompareTag("Police")) {
    HitOfficer(*other);
  } else if (other->CompareTag("Bricks") || other->CompareTag("Tower")) {
    if (Penetrate) BreakThrough(*other);
    else StickIn();
  }
}

void Ricochet::StickIn() {
  SceneObject& self = Object();
  Stop = true;
  ReleaseTarget();
  self.SetPosition(self.Position() + Vector3{0, 0, kStickDepth});
  if (auto* box = self.GetComponent<BoxCollider>()) {
    box->SetEnabled(false);
    GetEngine().Destroy(box);
  }
  GetEngine().Destroy(&self, kStuckLifetime);
}

void Ricochet::BreakThrough(SceneObject& wall) {
  BreakHit hit = BreakHit::From(Object().Position(), Smoke, AS.Get(), ClipWalls);
  hit.haptic = "Vibrate";
  hit.piecesCarryHaptic = false;
  if (wall.CompareTag("Bricks")) BurstWall(wall, hit);
  else CollapseTower(wall, hit);
  FindPolice();
}

void Ricochet::HitOfficer(SceneObject& officer) {
  Engine& engine = GetEngine();
  if (MG && MG->Lose) {
    Vanish();
    return;
  }
  auto* police = officer.GetComponent<Police>();
  // One already down is flown past.
  if (!police || police->DeathPolice) return;
  police->Death(Character.Get());
  FindPolice();
  AlertPolice(engine);
  if (Character)
    if (auto* prisoner = Character->GetComponent<shackle::Character>()) prisoner->InvisibleFromPolice = false;
  HubHaptic(engine, "Light");
  Vanish();
  AlertHelicopter(engine);
}

}  // namespace shackle
