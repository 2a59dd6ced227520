// The dragged ball's role: where its template places it, and its offset from the prisoner on the long
// rope. The hits come with the ball's own behaviour.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace shackle {

class Bomb : public Component {
 public:
  Vector3 OriginalPosition;
  Vector3 OriginalRotation;  // local Euler degrees
  Vector3 OffSetPosition;    // from the prisoner, on the long rope

  static void Describe(ClassBuilder<Bomb>& c) {
    c.Field("OriginalPosition", &Bomb::OriginalPosition);
    c.Field("OriginalRotation", &Bomb::OriginalRotation);
    c.Field("OffSetPosition", &Bomb::OffSetPosition);
  }
};

}  // namespace shackle
