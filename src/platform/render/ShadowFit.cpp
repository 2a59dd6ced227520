// Fitting the sun's shadow map to what the camera sees of the yard: the part of the view between the
// near plane and the ground (or the shadow distance), cut to the boxes of the shadow casters, as an
// orthographic box along the light. Pure maths, so it is tested and measured without a GL context.
#include <algorithm>
#include <cmath>

#include "platform/render/RenderInternal.h"

namespace shackle {

void Bounds::Add(Vector3 p) {
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void Bounds::Add(const Bounds& other) {
  if (other.Empty()) return;
  Add(other.min);
  Add(other.max);
}

Bounds PrimitiveWorldBounds(PrimitiveMesh mesh, const Matrix4& world) {
  // The unit primitives' own boxes (Primitives.cpp): centre and half size.
  Vector3 centre, half{0.5f, 0.5f, 0.5f};
  switch (mesh) {
    case PrimitiveMesh::Capsule:
    case PrimitiveMesh::Cylinder: half = {0.5f, 1, 0.5f}; break;
    case PrimitiveMesh::Plane: half = {5, 0, 5}; break;
    case PrimitiveMesh::Cone: centre = {0, 0.5f, 0}; break;
    default: break;
  }
  // A box turned by the world matrix: its centre moves, its half size spreads by the absolute axes.
  Vector3 c = world.MultiplyPoint(centre);
  Vector3 e;
  for (int row = 0; row < 3; ++row) {
    float sum = std::fabs(world.m[0][row]) * half.x + std::fabs(world.m[1][row]) * half.y +
                std::fabs(world.m[2][row]) * half.z;
    (row == 0 ? e.x : row == 1 ? e.y : e.z) = sum;
  }
  Bounds b;
  b.Add(c - e);
  b.Add(c + e);
  return b;
}

namespace {

struct LightBasis {
  Vector3 right, up, forward;
  Vector3 ToLight(Vector3 p) const { return {Dot(p, right), Dot(p, up), Dot(p, forward)}; }
};

LightBasis MakeLightBasis(Vector3 direction) {
  LightBasis b;
  b.forward = direction.Normalized();
  Vector3 reference = std::fabs(b.forward.y) < 0.99f ? Vector3::Up() : Vector3::Forward();
  b.right = Cross(reference, b.forward).Normalized();
  b.up = Cross(b.forward, b.right);
  return b;
}

// The eight corners of a world box, as light-space points.
Bounds LightSpaceBox(const LightBasis& basis, const Bounds& world) {
  Bounds out;
  for (int i = 0; i < 8; ++i) {
    Vector3 corner{(i & 1) ? world.max.x : world.min.x, (i & 2) ? world.max.y : world.min.y,
                   (i & 4) ? world.max.z : world.min.z};
    out.Add(basis.ToLight(corner));
  }
  return out;
}

// Grows [low, high] to a whole number of `step`s plus one, and snaps it to whole texels, so a
// camera that moves a little moves the map by whole texels and the shadow edges do not crawl.
void SnapRange(float* low, float* high, float step, int texels) {
  float extent = (std::ceil((*high - *low) / step) + 1.0f) * step;
  float texel = extent / float(texels);
  float centre = 0.5f * (*low + *high);
  *low = std::floor((centre - 0.5f * extent) / texel) * texel;
  *high = *low + extent;
}

}  // namespace

ShadowView FitShadowToView(const ShadowFitInput& in) {
  ShadowView view;
  if (in.casters.Empty() || in.mapSize <= 0 || in.shadowDistance <= in.nearPlane) return view;
  LightBasis basis = MakeLightBasis(in.lightDirection);

  // The seen part of the yard: each corner ray from the near plane to where it meets the ground,
  // or to the shadow distance when it meets it farther away (or never).
  float tanHalf = std::tan(in.fieldOfView * kDegToRad * 0.5f);
  Bounds seen;
  for (int i = 0; i < 4; ++i) {
    float sx = (i & 1) ? 1.0f : -1.0f, sy = (i & 2) ? 1.0f : -1.0f;
    // Along the camera's forward axis, one unit per unit of depth.
    Vector3 ray = in.cameraRotation * Vector3{sx * tanHalf * in.aspect, sy * tanHalf, 1.0f};
    float depth = in.shadowDistance;
    if (ray.y < -kEpsilon) {
      float toGround = (in.groundY - in.cameraPosition.y) / ray.y;
      if (toGround > in.nearPlane) depth = std::min(depth, toGround);
    }
    seen.Add(basis.ToLight(in.cameraPosition + ray * in.nearPlane));
    seen.Add(basis.ToLight(in.cameraPosition + ray * depth));
  }
  Bounds casters = LightSpaceBox(basis, in.casters);

  // Across the light: what is seen, no wider than the casters; along it: every caster, so a tower
  // behind the camera still throws its shadow into view.
  float minX = std::max(seen.min.x, casters.min.x), maxX = std::min(seen.max.x, casters.max.x);
  float minY = std::max(seen.min.y, casters.min.y), maxY = std::min(seen.max.y, casters.max.y);
  if (minX >= maxX || minY >= maxY) return view;
  float minZ = casters.min.z - 0.5f, maxZ = std::max(casters.max.z, seen.max.z) + 0.5f;
  SnapRange(&minX, &maxX, 1.0f, in.mapSize);
  SnapRange(&minY, &maxY, 1.0f, in.mapSize);

  float sx = 2.0f / (maxX - minX), sy = 2.0f / (maxY - minY), sz = 2.0f / (maxZ - minZ);
  Matrix4& m = view.lightViewProjection;
  const Vector3 rows[3] = {basis.right * sx, basis.up * sy, basis.forward * sz};
  const float offsets[3] = {-(maxX + minX) / (maxX - minX), -(maxY + minY) / (maxY - minY),
                            -(maxZ + minZ) / (maxZ - minZ)};
  for (int r = 0; r < 3; ++r) {
    m.m[0][r] = rows[r].x;
    m.m[1][r] = rows[r].y;
    m.m[2][r] = rows[r].z;
    m.m[3][r] = offsets[r];
  }
  view.texelWorld = std::max(maxX - minX, maxY - minY) / float(in.mapSize);
  view.active = true;
  return view;
}

}  // namespace shackle
