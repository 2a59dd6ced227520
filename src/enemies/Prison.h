// A prison: its direct children tagged "Bricks" are its walls; breaking any of them opens it, freeing
// its prisoners (they count for the escape at once and run to the car a second later) and lowering its
// cages. While closed, one of its prisoners is marked on screen by the marker manager.
#pragma once

#include <vector>

#include "level/faces/PrisonDuty.h"
#include "platform/core/Core.h"

namespace shackle {

// The hub reaches prisons through PrisonDuty, since it may not include this folder.
class Prison : public Component, public PrisonDuty {
 public:
  static constexpr double kEscapeDelay = 1.0;  // seconds from opening to the prisoners' run

  std::vector<ObjectRef> Prisonnier;  // entries may be empty
  std::vector<ObjectRef> Cage;
  ObjectRef Vehicle;    // run time: tag "Vehicle"
  ObjectRef Character;  // run time: tag "Character"
  bool IsOpen = false;

  // Opens the prison once; later calls do nothing.
  void Open();
  // The freed prisoners start running to the spot beside the car.
  void GoEscape();

  // What the hub asks of a prison (PrisonDuty).
  bool IsOpened() const override { return IsOpen; }
  std::vector<SceneObject*> Walls() const override;
  void BlowOutWall(SceneObject& wall, const TemplateRef& smoke) override;

  void OnStart() override;

  static void Describe(ClassBuilder<Prison>& c);
};

}  // namespace shackle
