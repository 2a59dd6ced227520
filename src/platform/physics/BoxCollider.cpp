// Box collider registration and shape upkeep.
#include "platform/physics/BoxCollider.h"

namespace shackle {

SHACKLE_COMPONENT(BoxCollider)

bool BoxCollider::TakeShapeChange() {
  if (Center == pushedCenter_ && Size == pushedSize_) return false;
  pushedCenter_ = Center;
  pushedSize_ = Size;
  return true;
}

}  // namespace shackle
