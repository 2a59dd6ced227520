// Sphere collider registration and shape upkeep.
#include "platform/physics/SphereCollider.h"

namespace shackle {

SHACKLE_COMPONENT(SphereCollider)

bool SphereCollider::TakeShapeChange() {
  if (Center == pushedCenter_ && Radius == pushedRadius_) return false;
  pushedCenter_ = Center;
  pushedRadius_ = Radius;
  return true;
}

}  // namespace shackle
