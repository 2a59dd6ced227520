// Convex mesh collider: hull points given, or taken from a primitive mesh.
#include "platform/physics/MeshCollider.h"

#include <cmath>

namespace shackle {

// Turns explicit points or a named primitive into the hull of a convex collider, and notices when
// that hull has to be rebuilt. Shape works on a copy, so the fields keep their unshifted values,
// while TakeShapeChange compares the fields with those it last recorded.
SHACKLE_COMPONENT(MeshCollider)

namespace {
constexpr int kRoundSteps = 16;  // points round a circle: enough for a ball or a barrel to roll
}  // namespace

std::vector<Vector3> MeshCollider::PrimitivePoints(const std::string& primitive) {
  std::vector<Vector3> points;
  if (primitive == "Cube") {
    // The low three bits of i choose the signs of x, y and z: i = 5 gives (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i)
      points.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  } else if (primitive == "Cylinder") {
    for (int i = 0; i < kRoundSteps; ++i) {
      float a = 2 * kPi * float(i) / kRoundSteps;
      points.push_back({0.5f * std::cos(a), -1.0f, 0.5f * std::sin(a)});
      points.push_back({0.5f * std::cos(a), 1.0f, 0.5f * std::sin(a)});
    }
  } else if (primitive == "Sphere") {
    points.push_back({0, -0.5f, 0});
    points.push_back({0, 0.5f, 0});
    // Rings 1 to 7 leave out the poles, which would otherwise repeat 16 times each; 2 + 7 * 16
    // makes 114 points.
    for (int ring = 1; ring < kRoundSteps / 2; ++ring) {
      float polar = kPi * float(ring) / (kRoundSteps / 2);
      for (int i = 0; i < kRoundSteps; ++i) {
        float a = 2 * kPi * float(i) / kRoundSteps;
        points.push_back({0.5f * std::sin(polar) * std::cos(a), 0.5f * std::cos(polar),
                          0.5f * std::sin(polar) * std::sin(a)});
      }
    }
  }
  return points;
}

ColliderShape MeshCollider::Shape() const {
  std::vector<Vector3> hull = Points;
  if (hull.empty()) hull = PrimitivePoints(Primitive);
  // An unknown primitive name ends here too.
  if (hull.empty()) hull = PrimitivePoints("Cube");
  for (Vector3& p : hull) p = p + Center;
  return ColliderShape::ConvexMesh(std::move(hull));
}

bool MeshCollider::TakeShapeChange() {
  if (Center == pushedCenter_ && Points == pushedPoints_ && Primitive == pushedPrimitive_) return false;
  // Recording the values means each change is reported once.
  pushedCenter_ = Center;
  pushedPoints_ = Points;
  pushedPrimitive_ = Primitive;
  return true;
}

}  // namespace shackle
