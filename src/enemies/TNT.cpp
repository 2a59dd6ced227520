// The TNT blast and its sweep.
#include "enemies/TNT.h"

#include "enemies/BlastSweep.h"
#include "level/MainGame.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

// Explodes as soon as it is created: OnCreate gathers what the blast needs and calls Expload,
// after which OnFrame widens the sphere and sweeps it through Effect until RangeRadius is reached.
// Unlike the rocket, it does not destroy its own object when the growth ends.
SHACKLE_COMPONENT(TNT)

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
  // Comes last so that the audio source is found and its mute setting applied before the bang.
  Expload();
}

void TNT::Expload() { StartBlast(*this); }

void TNT::OnFrame() {
  if (!GrowUPRadius) return;
  if (Radius < RangeRadius) {
    // The radius grows before the sweep and is clamped, so the final sweep covers exactly
    // RangeRadius. From 0 to 2.5 with 0.02 s frames it sweeps at 1, 2 and 2.5, and the next frame
    // clears the flag.
    Radius = MoveTowards(Radius, RangeRadius, kGrowSpeed * DeltaTime());
    Effect();
  } else {
    GrowUPRadius = false;
  }
}

void TNT::Effect() {
  if (SweepBlast(SweepOf(*this, /*rocket=*/false)) > 0) RefillPolice();  // the officer list is found again after a knock-out
}

}  // namespace shackle
