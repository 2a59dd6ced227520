// One sweep of a blast's growing sphere, shared by the barrels' TNT blast and the helicopter's rockets:
// walls burst (pushed ten times harder than by a ball), towers collapse, furniture shatters and standing
// officers are knocked out. A rocket's sweep also catches the prisoner and leaves the helicopter that
// fired it out of the alarm.
#pragma once

#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"

namespace shackle {

class MainGame;

struct BlastSweep {
  SceneObject* blast = nullptr;    // the blast's own object: the centre, and the point officers fall from
  float radius = 0.0f;
  TemplateRef smoke;               // dust cloud at a broken wall or tower
  AudioSource* audio = nullptr;    // the blast's own source, for the wall and furniture sounds
  AudioClipRef clipWalls;
  bool* wallClipPlayed = nullptr;  // the wall sound plays once per blast
  ObjectRef character;             // the prisoner, or none
  const MainGame* hub = nullptr;
  bool rocket = false;
};

// Handles every collider within the sphere once, by its tag. Returns how many officers it knocked out.
int SweepBlast(const BlastSweep& sweep);

// The bang of a blast component: the explosion sound, its smoke, its flash (rotated 90 degrees about
// x), and the sphere starts growing.
template <class Blast>
void StartBlast(Blast& blast) {
  Engine& engine = blast.GetEngine();
  if (blast.AS && blast.ClipTNT) blast.AS->PlayOneShot(blast.ClipTNT);
  const Vector3 at = blast.Object().Position();
  engine.Instantiate(blast.EffectSmokeTNT, at, Quaternion());
  engine.Instantiate(blast.FX_Explosion_Barrel, at, Quaternion::Euler({90, 0, 0}));
  blast.GrowUPRadius = true;
}

// The sweep of a blast component at its current radius: the TNT blast and the rocket name their parts
// alike (Radius, Smoke, AS, ClipWalls, ClipTNT, EffectSmokeTNT, FX_Explosion_Barrel, StopShotClip,
// GrowUPRadius, Character, MG).
template <class Blast>
BlastSweep SweepOf(Blast& blast, bool rocket) {
  BlastSweep sweep;
  sweep.blast = &blast.Object();
  sweep.radius = blast.Radius;
  sweep.smoke = blast.Smoke;
  sweep.audio = blast.AS.Get();
  sweep.clipWalls = blast.ClipWalls;
  sweep.wallClipPlayed = &blast.StopShotClip;
  sweep.character = blast.Character;
  sweep.hub = blast.MG.Get();
  sweep.rocket = rocket;
  return sweep;
}

}  // namespace shackle
