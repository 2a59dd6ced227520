// A convex mesh collider: the hull of Points (object space, shifted by Center), or, when Points is
// empty, of a primitive mesh named by Primitive: "Cube" (1 x 1 x 1), "Sphere" (diameter 1),
// "Cylinder" (diameter 1, height 2, along y). Neither given makes the unit cube.
#pragma once

#include <string>
#include <vector>

#include "platform/physics/Collider.h"

namespace shackle {

class MeshCollider : public Collider {
 public:
  std::vector<Vector3> Points;
  std::string Primitive;

  ColliderShape Shape() const override;
  // The points of a primitive's hull; empty for an unknown name.
  static std::vector<Vector3> PrimitivePoints(const std::string& primitive);

  static void Describe(ClassBuilder<MeshCollider>& c) {
    DescribeCommon(c);
    SHACKLE_FIELD(c, Points);
    SHACKLE_FIELD(c, Primitive);
  }

 protected:
  bool TakeShapeChange() override;

 private:
  Vector3 pushedCenter_;
  std::vector<Vector3> pushedPoints_;
  std::string pushedPrimitive_;
};

}  // namespace shackle
