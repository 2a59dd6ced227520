// The helicopter's rocket: flight, bang and blast.
#include "enemies/Rocket.h"

#include "enemies/BlastSweep.h"
#include "enemies/SignRocket.h"
#include "level/MainGame.h"
#include "level/SavedKeys.h"
#include "level/faces/CameraCues.h"
#include "level/faces/PrisonerDuty.h"
#include "platform/render/RenderComponents.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

// Flies the rocket to a fixed point, then turns the same object into a growing blast, with
// GrowUPRadius choosing between the two in OnFrame. Expload ends the flight, and Effect then
// sweeps once for each step of the radius until the object destroys itself. Losing the level, or
// the prisoner escaping or hiding, cuts off either phase.
SHACKLE_COMPONENT(Rocket)

void Rocket::Describe(ClassBuilder<Rocket>& c) {
  SHACKLE_FIELD(c, Smoke);
  SHACKLE_FIELD(c, FX_Explosion_Barrel);
  SHACKLE_FIELD(c, EffectSmokeTNT);
  SHACKLE_FIELD(c, FX_Blood);
  SHACKLE_FIELD(c, Sign);
  SHACKLE_FIELD(c, Character);
  SHACKLE_FIELD(c, AllPolice);
  SHACKLE_FIELD(c, Radius);
  SHACKLE_FIELD(c, RangeRadius);
  SHACKLE_FIELD(c, GrowUPRadius);
  SHACKLE_FIELD(c, StopShotClip);
  SHACKLE_FIELD(c, Target);
  SHACKLE_FIELD(c, AS);
  SHACKLE_FIELD(c, ClipWalls);
  SHACKLE_FIELD(c, ClipCage);
  SHACKLE_FIELD(c, ClipTNT);
  SHACKLE_FIELD(c, MG);
  SHACKLE_OPERATION(c, Expload);
  SHACKLE_OPERATION(c, Effect);
}

bool Rocket::PrisonerGone() const {
  if (MG && MG->Lose) return true;
  auto* prisoner = Character ? Character->GetComponent<PrisonerDuty>() : nullptr;
  return prisoner && (prisoner->HasEscaped() || prisoner->IsHiddenFromPolice());
}

void Rocket::RefillPolice() {
  AllPolice.clear();
  for (SceneObject* officer : GetEngine().FindAllWithTag("Police")) AllPolice.emplace_back(officer);
}

void Rocket::Remove() {
  Engine& engine = GetEngine();
  if (Sign) engine.Destroy(Sign.Get());
  engine.Destroy(&Object());
}

void Rocket::OnStart() {
  Engine& engine = GetEngine();
  AS = Object().GetComponent<AudioSource>();
  RefillPolice();
  MG = MainGame::Find(engine);
  if (MG) Character = MG->Character;
  // The sign stops following him: it marks where the rocket will land.
  if (Sign)
    if (auto* sign = Sign->GetComponent<SignRocket>()) {
      sign->Target = Target;
      sign->Remarque = true;
    }
  if (AS) {
    // A missing setting counts as 1, sound on; a value other than 0 or 1 leaves the source's mute
    // as the template set it.
    const int sound = Saved(engine).GetInt(keys::kSound, 1);
    if (sound == 0) AS->Mute = true;
    else if (sound == 1) AS->Mute = false;
  }
  // The body points the way it flies; it does not turn afterwards.
  const Vector3 way = Target - Object().Position();
  // A rocket that starts on its target has no direction to look along, so a near-zero path keeps
  // the body's rotation.
  if (SceneObject* body = Object().FindChild("Body"); body && way.Length() > 1e-4f)
    body->SetRotation(Quaternion::LookRotation(way));
}

void Rocket::OnFrame() {
  if (PrisonerGone()) {
    Remove();
    return;
  }
  if (GrowUPRadius) {
    if (Radius < RangeRadius) {
      // The step is clamped to RangeRadius, so the last sweep has exactly the full radius. From
      // 0.5 to 2.5 with 0.02 s frames the radius goes 1.5, 2.5, and the frame after that destroys
      // the rocket.
      Radius = MoveTowards(Radius, RangeRadius, kGrowSpeed * DeltaTime());
      Effect();
    } else {
      GetEngine().Destroy(&Object());
    }
    return;
  }
  SceneObject& self = Object();
  // The exact comparison works because MoveTowards lands on the target instead of passing it: with
  // 0.4 units a frame and 0.3 left, it moves 0.3 and explodes in the same frame.
  if (self.Position() != Target) self.SetPosition(MoveTowards(self.Position(), Target, kFlightSpeed * DeltaTime()));
  if (self.Position() == Target) Expload();
}

void Rocket::Expload() {
  Engine& engine = GetEngine();
  StartBlast(*this);
  if (Sign) engine.Destroy(Sign.Get());
  if (auto* camera = engine.FindComponent<CameraCues>()) camera->ShowShake();
  // The body is gone in the bang; the trail stops and what it left drifts off.
  if (SceneObject* body = Object().FindChild("Body")) body->SetActive(false);
  for (ParticleEffect* trail : Object().GetComponentsInChildren<ParticleEffect>()) trail->Stop();
}

void Rocket::Effect() {
  if (SweepBlast(SweepOf(*this, /*rocket=*/true)) > 0) RefillPolice();  // the officers are found again
}

}  // namespace shackle
