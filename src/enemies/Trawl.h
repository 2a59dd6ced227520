// The trawl net. The closed kind is the shot of the net shooter's launcher: it flies straight (20 units
// per second, on a body of its own with a trigger) to where the prisoner stood when it left, growing to
// full size, passes through officers and balls, and is removed on anything else it meets or after 10 s.
// Meeting the prisoner it ends the run: an open net is left wrapped round him, the open kind, which
// lasts until he turns invisible at his revive.
#pragma once

#include <cstdint>

#include "platform/core/Core.h"

namespace shackle {

class Trawl : public Component {
 public:
  enum class Type : int32_t {
    Close = 0,  // the flying net
    Open = 1,   // the net around a caught prisoner
  };

  static constexpr double kLifeSeconds = 10.0;
  static constexpr float kGrowSpeed = 5.0f;       // of its local scale, per second
  static constexpr float kFlightFactor = 1000.0f; // times the physics step: 20 units per second at 0.02 s
  static constexpr float kWrapBehind = 0.25f;     // the open net sits this far behind him (world z)

  // ---- Fields, in the order the scene editor lists them ----
  TemplateRef Trawl_Open;  // the open net made round a caught prisoner
  ObjectRef Character;     // run time: the target prisoner
  ObjectRef Boss_Trawl;    // run time: the officer who shot it
  bool Shot = false;       // run time: in flight
  bool Scaling = false;    // run time: growing to full size
  Type TrawlType = Type::Close;

  // Launch towards `Goal` (its x and z at the net's own height) for the officer `Boss`.
  void Go(SceneObject* Goal, SceneObject* Boss);
  // Sets the net's prisoner; nothing in the game calls it.
  void ManageTrawlOpen(SceneObject* Target) { Character = Target; }

  static void Describe(ClassBuilder<Trawl>& c);

  // Flight in the physics step; growth, and the open net's end, each frame; what it meets.
  void OnPhysicsStep() override;
  void OnFrame() override;
  void OnTriggerEnter(const TriggerEvent& trigger) override;
};

}  // namespace shackle
