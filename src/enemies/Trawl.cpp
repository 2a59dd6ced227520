// The trawl net's flight, what it meets, and the open net's end at the revive.
#include "enemies/Trawl.h"

#include "enemies/Police.h"
#include "level/faces/PrisonerDuty.h"
#include "platform/physics/PhysicsComponents.h"

namespace shackle {

SHACKLE_COMPONENT(Trawl)

void Trawl::Describe(ClassBuilder<Trawl>& c) {
  SHACKLE_FIELD(c, Trawl_Open);
  SHACKLE_FIELD(c, Character);
  SHACKLE_FIELD(c, Boss_Trawl);
  SHACKLE_FIELD(c, Shot);
  SHACKLE_FIELD(c, Scaling);
  SHACKLE_FIELD(c, TrawlType);
}

void Trawl::Go(SceneObject* Goal, SceneObject* Boss) {
  Character = Goal;
  Boss_Trawl = Boss;
  SceneObject& self = Object();
  if (Goal) {
    const Vector3 own = self.Position();
    const Vector3 goal{Goal->Position().x, own.y, Goal->Position().z};
    // Fired from on top of him there is no way to face; it keeps the launcher's heading.
    if (Distance(own, goal) > 1e-4f) self.LookAt(goal);
  }
  Shot = true;
  Scaling = true;
  GetEngine().Destroy(&self, kLifeSeconds);
}

void Trawl::OnPhysicsStep() {
  if (!Shot) return;
  if (auto* body = Object().GetComponent<Body>())
    body->SetVelocity(Object().Forward() * (DeltaTime() * kFlightFactor));
}

void Trawl::OnFrame() {
  if (TrawlType == Type::Open) {
    // The revived prisoner is briefly invisible: the net that held him falls away then.
    auto* prisoner = Character ? Character->GetComponent<PrisonerDuty>() : nullptr;
    if (prisoner && prisoner->IsHiddenFromPolice()) GetEngine().Destroy(&Object());
    return;
  }
  if (Scaling) Object().SetLocalScale(MoveTowards(Object().LocalScale(), Vector3::One(), kGrowSpeed * DeltaTime()));
}

void Trawl::OnTriggerEnter(const TriggerEvent& trigger) {
  if (TrawlType != Type::Close || Object().IsDestroying()) return;
  SceneObject* other = trigger.other.Get();
  if (!other) return;
  // It flies through officers and balls: only the prisoner and solid things stop it.
  if (other->CompareTag("Police") || other->CompareTag("Bomb")) return;
  Engine& engine = GetEngine();
  if (other->CompareTag("Character")) {
    auto* prisoner = other->GetComponent<PrisonerDuty>();
    if (prisoner && !prisoner->IsHiddenFromPolice() && !prisoner->IsCaught() && !prisoner->HasEscaped()) {
      const Vector3 at = other->Position() - Vector3{0.0f, 0.0f, kWrapBehind};
      if (SceneObject* open = engine.Instantiate(Trawl_Open, at, Quaternion::Euler({-90, 0, 0})))
        if (auto* wrap = open->GetComponent<Trawl>()) wrap->Character = other;
      prisoner->Catch(false, false);
      if (Police* shooter = Boss_Trawl ? Boss_Trawl->GetComponent<Police>() : nullptr) shooter->Celebration();
    }
  }
  engine.Destroy(&Object());
}

}  // namespace shackle
