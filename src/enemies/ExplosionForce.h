// The push a breakable wall or tower gives its pieces when it breaks. The editor value is ten times
// what the weapons use: it is divided by 10 when the object is created, and the TNT blast multiplies
// it back for walls.
#pragma once

#include "platform/core/Core.h"

namespace shackle {

class ExplosionForce : public Component {
 public:
  float Force = 0.0f;

  void OnCreate() override { Force /= 10.0f; }

  static void Describe(ClassBuilder<ExplosionForce>& c) { SHACKLE_FIELD(c, Force); }
};

}  // namespace shackle
