// A sphere collider: Radius around Center, grown by the largest axis of the object's scale.
#pragma once

#include "platform/physics/Collider.h"

namespace shackle {

class SphereCollider : public Collider {
 public:
  float Radius = 0.5f;

  ColliderShape Shape() const override { return ColliderShape::Sphere(Center, Radius); }

  static void Describe(ClassBuilder<SphereCollider>& c) {
    DescribeCommon(c);
    SHACKLE_FIELD(c, Radius);
  }

 protected:
  bool TakeShapeChange() override;

 private:
  Vector3 pushedCenter_;
  float pushedRadius_ = 0.5f;
};

}  // namespace shackle
