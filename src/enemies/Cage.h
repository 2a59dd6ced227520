// Cage bars in front of prisoners: lowered when their prison opens. The way is free from the moment
// lowering starts (collider and navigation obstacle off); the bars then swing to their lowered angles.
#pragma once

#include "platform/core/Core.h"
#include "platform/nav/NavService.h"
#include "platform/physics/PhysicsComponents.h"

namespace shackle {

class Cage : public Component {
 public:
  float Speed = 10.0f;  // the bars turn Speed x 10 degrees per second
  Vector3 Angle;        // local Euler angles of the lowered bars
  bool Play = false;    // run time: lowering
  Ref<BoxCollider> Collider;
  Ref<NavObstacle> NMO;

  void DownCage();
  void OnFrame() override;

  static void Describe(ClassBuilder<Cage>& c) {
    SHACKLE_FIELD(c, Speed);
    SHACKLE_FIELD(c, Angle);
    SHACKLE_FIELD(c, Play);
    SHACKLE_FIELD(c, Collider);
    SHACKLE_FIELD(c, NMO);
    SHACKLE_OPERATION(c, DownCage);
  }

 private:
  // The bars' angles as stepped: kept here because angles read back from a rotation may come out as
  // another triple for the same pose, which would never compare equal to Angle.
  Vector3 angles_;
};

}  // namespace shackle
