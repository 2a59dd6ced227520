// The blast sweep of the TNT blast and the rockets.
#include "enemies/BlastSweep.h"

#include "enemies/BreakSteps.h"
#include "enemies/Police.h"
#include "level/MainGame.h"
#include "level/faces/PrisonerDuty.h"
#include "platform/physics/PhysicsComponents.h"

namespace shackle {

namespace {
constexpr float kBlastWallForceScale = 10.0f;  // undoes the wall setting's division by 10

bool LevelLost(const MainGame* hub) { return hub && hub->Lose; }

// A rocket's blast catches the prisoner unless the level is already lost, he has escaped or he hides.
void CatchPrisoner(const BlastSweep& sweep, SceneObject& prisonerObject) {
  if (LevelLost(sweep.hub)) return;
  auto* prisoner = prisonerObject.GetComponent<PrisonerDuty>();
  if (!prisoner || prisoner->HasEscaped() || prisoner->IsHiddenFromPolice()) return;
  prisoner->Catch(/*byBaton=*/false, /*intoCage=*/false);
  HubHaptic(prisonerObject.GetEngine(), "Medium");
}
}  // namespace

int SweepBlast(const BlastSweep& sweep) {
  if (!sweep.blast) return 0;
  Engine& engine = sweep.blast->GetEngine();
  BreakHit hit;
  hit.origin = sweep.blast->Position();
  hit.smoke = sweep.smoke;
  hit.audio = sweep.audio;
  hit.clipWalls = sweep.clipWalls;
  hit.wallClipPlayed = sweep.wallClipPlayed;
  hit.alertHelicopter = !sweep.rocket;

  int knockedOut = 0;
  for (SceneObject* object : Physics::OverlapSphereObjects(engine, hit.origin, sweep.radius)) {
    if (!object || object->IsDestroying()) continue;
    if (object->CompareTag("Bricks")) {
      hit.wallForceScale = kBlastWallForceScale;
      BurstWall(*object, hit);  // also opens its prison and alerts every officer (and the helicopter)
    } else if (object->CompareTag("Tower")) {
      hit.wallForceScale = 1.0f;
      CollapseTower(*object, hit);
    } else if (object->CompareTag("Prison_Accessories")) {
      ShatterFurniture(*object, hit);
    } else if (object->CompareTag("Police")) {
      auto* officer = object->GetComponent<Police>();
      if (!officer || officer->DeathPolice) continue;
      if (sweep.rocket && LevelLost(sweep.hub)) continue;
      // KnockOut alerts every officer (and the helicopter) and pulses the haptic.
      if (!KnockOut(*object, sweep.blast, TemplateRef(), hit.origin, hit.alertHelicopter)) continue;
      ++knockedOut;
      // A prisoner hidden by a power is revealed by the bang; the police disguise still holds.
      if (sweep.character)
        if (auto* prisoner = sweep.character->GetComponent<PrisonerDuty>()) prisoner->RevealedByBlast();
    } else if (sweep.rocket && object->CompareTag("Character")) {
      CatchPrisoner(sweep, *object);
    }
  }
  return knockedOut;
}

}  // namespace shackle
