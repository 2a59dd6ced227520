// A box collider: Size in the object's own units around Center.
#pragma once

#include "platform/physics/Collider.h"

namespace shackle {

class BoxCollider : public Collider {
 public:
  Vector3 Size = Vector3::One();

  ColliderShape Shape() const override { return ColliderShape::Box(Center, Size); }

  static void Describe(ClassBuilder<BoxCollider>& c) {
    DescribeCommon(c);
    SHACKLE_FIELD(c, Size);
  }

 protected:
  bool TakeShapeChange() override;

 private:
  Vector3 pushedCenter_, pushedSize_ = Vector3::One();
};

}  // namespace shackle
