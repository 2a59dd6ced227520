// The two-ball rig's role: two balls spinning around the prisoner. The spin comes with the rig's
// behaviour; the loadout only creates the rig at the prisoner.
#pragma once

#include "platform/core/Core.h"

namespace shackle {

class ModeRotationBall : public Component {
 public:
  float SpeedRotation = 360.0f;  // degrees per second

  static void Describe(ClassBuilder<ModeRotationBall>& c) {
    SHACKLE_FIELD(c, SpeedRotation);
  }
};

}  // namespace shackle
