// A capsule collider (officers, the prisoner): Radius, Height end to end including the caps, along the
// object's x (Direction 0), y (1) or z (2) axis, around Center.
#pragma once

#include "platform/physics/Collider.h"

namespace shackle {

class CapsuleCollider : public Collider {
 public:
  float Radius = 0.5f;
  float Height = 2.0f;
  int Direction = 1;

  ColliderShape Shape() const override;

  static void Describe(ClassBuilder<CapsuleCollider>& c) {
    DescribeCommon(c);
    SHACKLE_FIELD(c, Radius);
    SHACKLE_FIELD(c, Height);
    SHACKLE_FIELD(c, Direction);
  }

 protected:
  bool TakeShapeChange() override;

 private:
  Vector3 pushedCenter_;
  float pushedRadius_ = 0.5f, pushedHeight_ = 2.0f;
  int pushedDirection_ = 1;
};

}  // namespace shackle
