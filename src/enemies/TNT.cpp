// The TNT blast and its sweep.
#include "enemies/TNT.h"

#include "enemies/BreakSteps.h"
#include "enemies/Police.h"
#include "level/MainGame.h"
#include "level/faces/PrisonerDuty.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

SHACKLE_COMPONENT(TNT)

namespace {
constexpr float kTntWallForceScale = 10.0f;  // undoes the wall setting's division by 10
}  // namespace

void TNT::Describe(ClassBuilder<TNT>& c) {
  SHACKLE_FIELD(c, Smoke);
  SHACKLE_FIELD(c, FX_Explosion_Barrel);
  SHACKLE_FIELD(c, EffectSmokeTNT);
  SHACKLE_FIELD(c, FX_Blood);
  SHACKLE_FIELD(c, Character);
  SHACKLE_FIELD(c, Boss_Helicopter);
  SHACKLE_FIELD(c, AllPolice);
  SHACKLE_FIELD(c, Radius);
  SHACKLE_FIELD(c, RangeRadius);
  SHACKLE_FIELD(c, GrowUPRadius);
  SHACKLE_FIELD(c, StopShotClip);
  SHACKLE_FIELD(c, AS);
  SHACKLE_FIELD(c, ClipWalls);
  SHACKLE_FIELD(c, ClipTNT);
  SHACKLE_FIELD(c, ClipCage);
  SHACKLE_FIELD(c, MG);
  SHACKLE_OPERATION(c, Expload);
  SHACKLE_OPERATION(c, Effect);
}

void TNT::RefillPolice() {
  AllPolice.clear();
  for (SceneObject* officer : GetEngine().FindAllWithTag("Police")) AllPolice.emplace_back(officer);
}

void TNT::OnCreate() {
  Engine& engine = GetEngine();
  AS = Object().GetComponent<AudioSource>();
  RefillPolice();
  Boss_Helicopter = engine.FindWithTag("Helicopter");
  MG = MainGame::Find(engine);
  if (MG) Character = MG->Character;
  if (AS) {
    const int sound = Saved(engine).GetInt("Sound", 1);
    if (sound == 0) AS->Mute = true;
    else if (sound == 1) AS->Mute = false;
  }
  Expload();
}

void TNT::Expload() {
  Engine& engine = GetEngine();
  if (AS && ClipTNT) AS->PlayOneShot(ClipTNT);
  const Vector3 at = Object().Position();
  engine.Instantiate(EffectSmokeTNT, at, Quaternion());
  engine.Instantiate(FX_Explosion_Barrel, at, Quaternion::Euler({90, 0, 0}));
  GrowUPRadius = true;
}

void TNT::OnFrame() {
  if (!GrowUPRadius) return;
  if (Radius < RangeRadius) {
    Radius = MoveTowards(Radius, RangeRadius, kGrowSpeed * DeltaTime());
    Effect();
  } else {
    GrowUPRadius = false;
  }
}

void TNT::Effect() {
  Engine& engine = GetEngine();
  SceneObject& blast = Object();
  BreakHit hit;
  hit.origin = blast.Position();
  hit.smoke = Smoke;
  hit.audio = AS.Get();
  hit.clipWalls = ClipWalls;
  hit.wallClipPlayed = &StopShotClip;

  for (SceneObject* object : Physics::OverlapSphereObjects(engine, hit.origin, Radius)) {
    if (!object || object->IsDestroying()) continue;
    if (object->CompareTag("Bricks")) {
      hit.wallForceScale = kTntWallForceScale;
      BurstWall(*object, hit);  // also opens its prison and alerts every officer and the helicopter
    } else if (object->CompareTag("Tower")) {
      hit.wallForceScale = 1.0f;
      CollapseTower(*object, hit);
    } else if (object->CompareTag("Prison_Accessories")) {
      ShatterFurniture(*object, hit);
    } else if (object->CompareTag("Police")) {
      RefillPolice();
      auto* officer = object->GetComponent<Police>();
      if (!officer || officer->DeathPolice) continue;
      // KnockOut alerts the helicopter and every officer and pulses the haptic.
      KnockOut(*object, &blast, TemplateRef(), hit.origin);
      // A prisoner hidden by a power is revealed by the bang; the police disguise still holds.
      if (Character)
        if (auto* prisoner = Character->GetComponent<PrisonerDuty>()) prisoner->RevealedByBlast();
    }
  }
}

}  // namespace shackle
