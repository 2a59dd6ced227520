// Capsule collider registration and shape upkeep.
#include "platform/physics/CapsuleCollider.h"

namespace shackle {

SHACKLE_COMPONENT(CapsuleCollider)

ColliderShape CapsuleCollider::Shape() const {
  // A direction outside 0..2 is bad data: stand the capsule upright rather than fail.
  Axis axis = Direction == 0 ? Axis::X : Direction == 2 ? Axis::Z : Axis::Y;
  return ColliderShape::Capsule(Center, Radius, Height, axis);
}

bool CapsuleCollider::TakeShapeChange() {
  if (Center == pushedCenter_ && Radius == pushedRadius_ && Height == pushedHeight_ &&
      Direction == pushedDirection_)
    return false;
  pushedCenter_ = Center;
  pushedRadius_ = Radius;
  pushedHeight_ = Height;
  pushedDirection_ = Direction;
  return true;
}

}  // namespace shackle
