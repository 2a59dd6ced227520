// The blast a barrel leaves behind: an explosion sound and effects, then a sphere growing at 50 units
// per second up to RangeRadius, sweeping once per frame: walls burst (pushed ten times harder than by a
// ball), towers collapse, furniture shatters and officers are knocked out. Rockets reuse the sweep.
#pragma once

#include <vector>

#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"

namespace shackle {

class MainGame;

class TNT : public Component {
 public:
  static constexpr float kGrowSpeed = 50.0f;  // units per second

  TemplateRef Smoke;
  TemplateRef FX_Explosion_Barrel;
  TemplateRef EffectSmokeTNT;
  TemplateRef FX_Blood;            // kept for the template's sake; the blast shows no blood
  ObjectRef Character;             // run time: the prisoner, from the hub
  ObjectRef Boss_Helicopter;       // run time: tag "Helicopter", or none
  std::vector<ObjectRef> AllPolice;
  float Radius = 0.0f;             // current radius; the editor value is the starting one
  float RangeRadius = 0.0f;        // final radius
  bool GrowUPRadius = false;
  bool StopShotClip = false;       // the wall sound has played for this blast
  Ref<AudioSource> AS;
  AudioClipRef ClipWalls, ClipTNT;
  AudioClipRef ClipCage;           // kept for the template's sake; cages do not ring in a blast
  Ref<MainGame> MG;

  // The bang: sound, smoke and flash, and the sphere starts growing.
  void Expload();
  // One sweep of the sphere at the current radius around the blast.
  void Effect();

  void OnCreate() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<TNT>& c);

 private:
  void RefillPolice();
};

}  // namespace shackle
