// Procedural primitive meshes with smooth normals (flat on the cube, the caps and the plane).
#include <cmath>

#include "platform/render/Render.h"

namespace shackle {
namespace {

constexpr int kSegments = 24;  // around the y axis
constexpr int kRings = 12;     // pole to pole on a sphere

struct Builder {
  MeshData data;
  uint32_t Vertex(Vector3 p, Vector3 n) {
    data.vertices.insert(data.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    return uint32_t(data.vertices.size() / 6 - 1);
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) { data.indices.insert(data.indices.end(), {a, b, c}); }
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  // A ring-by-ring surface of revolution: profile points (radius, y) with their profile normals.
  void Revolve(const std::vector<Vector2>& profile, const std::vector<Vector2>& normals) {
    uint32_t first = uint32_t(data.vertices.size() / 6);
    for (size_t i = 0; i < profile.size(); ++i) {
      for (int s = 0; s <= kSegments; ++s) {
        float a = 2.0f * kPi * float(s) / kSegments;
        float c = std::cos(a), si = std::sin(a);
        Vertex({profile[i].x * c, profile[i].y, profile[i].x * si},
               Vector3{normals[i].x * c, normals[i].y, normals[i].x * si}.Normalized());
      }
    }
    uint32_t stride = kSegments + 1;
    for (uint32_t i = 0; i + 1 < profile.size(); ++i)
      for (uint32_t s = 0; s < uint32_t(kSegments); ++s) {
        uint32_t a = first + i * stride + s, b = a + stride;
        Quad(a, b, b + 1, a + 1);
      }
  }
  void Disc(float y, float radius, float ny) {
    uint32_t centre = Vertex({0, y, 0}, {0, ny, 0});
    uint32_t first = uint32_t(data.vertices.size() / 6);
    for (int s = 0; s <= kSegments; ++s) {
      float a = 2.0f * kPi * float(s) / kSegments;
      Vertex({radius * std::cos(a), y, radius * std::sin(a)}, {0, ny, 0});
    }
    for (uint32_t s = 0; s < uint32_t(kSegments); ++s) Triangle(centre, first + s, first + s + 1);
  }
};

// Profile of a sphere of `radius` from the bottom pole to the top pole, shifted by yBottom/yTop for
// the lower and upper halves (a capsule is a sphere cut at the equator and pulled apart).
void SphereProfile(float radius, float yLow, float yHigh, std::vector<Vector2>* p, std::vector<Vector2>* n) {
  for (int r = 0; r <= kRings; ++r) {
    float phi = -kPi / 2 + kPi * float(r) / kRings;
    float x = std::cos(phi), y = std::sin(phi);
    float shift = r < kRings / 2 ? yLow : (r > kRings / 2 ? yHigh : 0.0f);
    if (r == kRings / 2 && yLow != yHigh) {
      // Equator of a capsule: two rings, one per half, joined by the straight side.
      p->push_back({radius * x, yLow});
      n->push_back({x, 0});
      shift = yHigh;
    }
    p->push_back({radius * x, radius * y + shift});
    n->push_back({x, y});
  }
}

}  // namespace

MeshData GeneratePrimitive(PrimitiveMesh mesh) {
  Builder b;
  switch (mesh) {
    case PrimitiveMesh::Cube: {
      const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
      for (Vector3 n : normals) {
        // Two axes spanning the face.
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
        Vector3 v = Cross(n, u);
        Vector3 c = n * 0.5f;
        uint32_t a = b.Vertex(c - u * 0.5f - v * 0.5f, n);
        uint32_t bb = b.Vertex(c + u * 0.5f - v * 0.5f, n);
        uint32_t cc = b.Vertex(c + u * 0.5f + v * 0.5f, n);
        uint32_t d = b.Vertex(c - u * 0.5f + v * 0.5f, n);
        b.Quad(a, bb, cc, d);
      }
      break;
    }
    case PrimitiveMesh::Sphere: {
      std::vector<Vector2> p, n;
      SphereProfile(0.5f, 0, 0, &p, &n);
      b.Revolve(p, n);
      break;
    }
    case PrimitiveMesh::Capsule: {
      std::vector<Vector2> p, n;
      SphereProfile(0.5f, -0.5f, 0.5f, &p, &n);
      b.Revolve(p, n);
      break;
    }
    case PrimitiveMesh::Cylinder:
      b.Revolve({{0.5f, -1}, {0.5f, 1}}, {{1, 0}, {1, 0}});
      b.Disc(1, 0.5f, 1);
      b.Disc(-1, 0.5f, -1);
      break;
    case PrimitiveMesh::Plane: {
      uint32_t a = b.Vertex({-5, 0, -5}, {0, 1, 0}), c = b.Vertex({5, 0, -5}, {0, 1, 0});
      uint32_t d = b.Vertex({5, 0, 5}, {0, 1, 0}), e = b.Vertex({-5, 0, 5}, {0, 1, 0});
      b.Quad(a, c, d, e);
      break;
    }
    case PrimitiveMesh::Cone: {
      // Side normals lean up by the cone's half angle (radius 0.5 over height 1).
      Vector2 n = Vector2{1.0f, 0.5f} / Vector2{1.0f, 0.5f}.Length();
      b.Revolve({{0.5f, 0}, {0.0f, 1}}, {n, n});
      b.Disc(0, 0.5f, -1);
      break;
    }
  }
  return std::move(b.data);
}

}  // namespace shackle
