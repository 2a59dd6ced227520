// A rocket fired by the helicopter: it flies straight at 20 units per second to the point it was aimed
// at (where the prisoner stood when it left; it never turns after him) and blows up there like a TNT
// blast whose growing sphere also catches the prisoner. Removed at once, with its sign, when the
// level is lost, the prisoner escapes or he hides.
#pragma once

#include <vector>

#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"

namespace shackle {

class MainGame;

class Rocket : public Component {
 public:
  static constexpr float kFlightSpeed = 20.0f;  // units per second
  static constexpr float kGrowSpeed = 50.0f;    // of the blast's radius, units per second

  // ---- Fields, in the order the scene editor lists them ----
  TemplateRef Smoke;               // dust cloud at a broken wall or tower
  TemplateRef FX_Explosion_Barrel; // the flash
  TemplateRef EffectSmokeTNT;      // the explosion smoke
  TemplateRef FX_Blood;            // kept for the template's sake; the blast shows no blood
  ObjectRef Sign;                  // set by the helicopter: the lock-on's warning sign
  ObjectRef Character;             // run time: the prisoner
  std::vector<ObjectRef> AllPolice;  // run time: the objects tagged "Police"
  float Radius = 0.5f;             // the blast's current radius; the editor value is the starting one
  float RangeRadius = 2.5f;        // its final radius
  bool GrowUPRadius = false;       // run time: exploding
  bool StopShotClip = false;       // run time: the wall sound has played for this rocket
  Vector3 Target;                  // set by the helicopter: where it flies
  Ref<AudioSource> AS;
  AudioClipRef ClipWalls;
  AudioClipRef ClipCage;           // kept for the template's sake
  AudioClipRef ClipTNT;
  Ref<MainGame> MG;

  // The bang at the target: sound, smoke and flash, the sign removed, the camera shaken, and the
  // sphere starts growing.
  void Expload();
  // One sweep of the sphere at the current radius.
  void Effect();

  void OnStart() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<Rocket>& c);

 private:
  bool PrisonerGone() const;
  void RefillPolice();
  void Remove();
};

}  // namespace shackle
