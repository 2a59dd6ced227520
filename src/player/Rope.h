// The rope's role on the first child of a rope template: its offset from the prisoner and which ball
// it holds. The simulated rope itself is the physics layer's PhysicsRope.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace shackle {

class Rope : public Component {
 public:
  Vector3 OffSetPosition;  // x added to and z taken from the prisoner's position; y as is
  int LengthBall = 0;      // which ball the rope holds (two with the extra boulder)

  static void Describe(ClassBuilder<Rope>& c) {
    c.Field("OffSetPosition", &Rope::OffSetPosition);
    c.Field("LengthBall", &Rope::LengthBall);
  }
};

}  // namespace shackle
