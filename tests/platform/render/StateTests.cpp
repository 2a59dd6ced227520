// Renderer server state without a GL context: handles, camera projection, primitive meshes.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Render.h"

namespace shackle {
namespace {

// Exercises the parts of the renderer that need no GL device. Tests of the server create their own
// with no device passed in, change its state through handles and setters, and read the result back
// through getters, camera conversions or frame statistics. The mesh test needs no server and
// inspects the generated vertex and index data directly. One test takes the drawing calls
// themselves and expects them to fail with a reason.
TEST(RenderHandles, StaleHandleIsRefusedAfterSlotReuse) {
  std::unique_ptr<RenderServer> owned = RenderServer::Create();
  RenderServer& server = *owned;
  MeshInstanceId a = server.CreateMeshInstance(PrimitiveMesh::Cube);
  server.SetUserData(a, 7);
  server.DestroyMeshInstance(a);
  MeshInstanceId b = server.CreateMeshInstance(PrimitiveMesh::Sphere);  // reuses a's slot
  EXPECT_NE(a, b);
  EXPECT_FALSE(server.IsAlive(a));
  EXPECT_TRUE(server.IsAlive(b));
  server.SetColor(a, Color::Red());  // must not reach b
  EXPECT_EQ(server.GetColor(b), Color::White());
  // The 7 stored before destruction must not come back through the old handle, so a dead handle
  // reads as 0, the same as an instance with no user data.
  EXPECT_EQ(server.UserData(a), 0u);
  EXPECT_FALSE(server.IsAlive(MeshInstanceId{}));
  EXPECT_EQ(server.MeshInstanceCount(), 1);
}

TEST(RenderCamera, WorldToScreenAndBackRoundTrips) {
  std::unique_ptr<RenderServer> owned = RenderServer::Create();
  RenderServer& server = *owned;
  server.SetTargetSize(640, 360);
  struct Case {
    Vector3 position, euler, point;
    float fov;
  } cases[] = {
      {{0, 0, -10}, {0, 0, 0}, {1, 2, 3}, 60},
      {{5, 8, -4}, {35, 20, 0}, {4, 1, 6}, 45},
      {{-3, 2, 7}, {10, 200, 5}, {-6, 0, -2}, 90},
  };
  for (const Case& c : cases) {
    server.SetCameraTransform(c.position, Quaternion::Euler(c.euler));
    server.SetFieldOfView(c.fov);
    Vector3 screen = server.WorldToScreenPoint(c.point);
    // The two inverse checks below mean nothing for a point behind the camera, so a badly chosen
    // case stops the test here.
    ASSERT_GT(screen.z, 0) << "case point must be in front of the camera";
    // The z of the screen point carries the depth, without which x and y alone would fit a whole
    // line of world points.
    EXPECT_TRUE(Near(server.ScreenToWorldPoint(screen), c.point, 1e-3f));
    Ray ray = server.ScreenPointToRay({screen.x, screen.y});
    // The ray passes through the point.
    Vector3 toPoint = c.point - ray.origin;
    // Removing the part of toPoint that lies along the ray leaves its perpendicular distance. With
    // toPoint (3, 4, 0) and direction (1, 0, 0) the dot product is 3, which leaves (0, 4, 0) and a
    // miss of 4. This relies on a direction of unit length.
    EXPECT_LT((toPoint - ray.direction * Dot(toPoint, ray.direction)).Length(), 1e-3f);
  }
}

TEST(RenderCamera, ScreenOriginIsBottomLeftWithYUp) {
  std::unique_ptr<RenderServer> owned = RenderServer::Create();
  RenderServer& server = *owned;
  server.SetTargetSize(200, 100);
  server.SetCameraTransform({0, 0, 0}, {});
  server.SetFieldOfView(90);
  // At distance 1 with a 90 degree vertical view, the top edge is y = 1 and the right edge x = 2.
  Vector3 centre = server.WorldToScreenPoint({0, 0, 1});
  // Half the 200 pixel width spans 2 units here, so x = 2 lands at 100 + 100 = 200, the outer edge
  // of the target and not the last pixel's index 199.
  Vector3 upRight = server.WorldToScreenPoint({2, 1, 1});
  Vector3 downLeft = server.WorldToScreenPoint({-2, -1, 1});
  EXPECT_NEAR(centre.x, 100, 1e-3);
  EXPECT_NEAR(centre.y, 50, 1e-3);
  EXPECT_NEAR(upRight.x, 200, 1e-3);
  EXPECT_NEAR(upRight.y, 100, 1e-3);
  EXPECT_NEAR(downLeft.x, 0, 1e-3);
  EXPECT_NEAR(downLeft.y, 0, 1e-3);
  EXPECT_LT(server.WorldToScreenPoint({0, 0, -1}).z, 0) << "behind the camera";
}

TEST(RenderPrimitives, MeshesHaveTheirUnitSizesAndUnitNormals) {
  struct Case {
    PrimitiveMesh mesh;
    Vector3 min, max;
  } cases[] = {
      {PrimitiveMesh::Cube, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {PrimitiveMesh::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {PrimitiveMesh::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {PrimitiveMesh::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {PrimitiveMesh::Plane, {-5, 0, -5}, {5, 0, 5}},
      {PrimitiveMesh::Cone, {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}},
  };
  for (const Case& c : cases) {
    MeshData m = GeneratePrimitive(c.mesh);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // A vertex is six floats, position then normal, so 144 floats would make 24 vertices.
    size_t vertexCount = m.vertices.size() / 6;
    // The bounds start inside out, so the first vertex replaces both. Round meshes need vertices
    // within 1e-3 of their extremes on the axes to pass.
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (size_t v = 0; v < vertexCount; ++v) {
      const float* p = &m.vertices[v * 6];
      lo = {std::min(lo.x, p[0]), std::min(lo.y, p[1]), std::min(lo.z, p[2])};
      hi = {std::max(hi.x, p[0]), std::max(hi.y, p[1]), std::max(hi.z, p[2])};
      EXPECT_NEAR(Vector3(p[3], p[4], p[5]).Length(), 1.0f, 1e-4f) << int(c.mesh);
    }
    // Since the index list is not empty, this also fails a mesh that has no vertices at all.
    for (uint32_t i : m.indices) ASSERT_LT(i, vertexCount);
    EXPECT_TRUE(Near(lo, c.min, 1e-3f)) << int(c.mesh);
    EXPECT_TRUE(Near(hi, c.max, 1e-3f)) << int(c.mesh);
  }
}

TEST(RenderServerHeadless, DrawWithoutDeviceSaysWhyAndHasNoFrame) {
  std::unique_ptr<RenderServer> owned = RenderServer::Create();
  RenderServer& server = *owned;
  EXPECT_FALSE(server.Draw());
  EXPECT_FALSE(server.LastError().empty());
  Image image;
  EXPECT_FALSE(server.ReadPixels(&image));
  std::string error;
  // This call reports through the caller's string, whereas Draw leaves its reason in LastError.
  EXPECT_FALSE(server.SaveScreenshotPng("/tmp/never.png", error));
  EXPECT_FALSE(error.empty());
}

TEST(RenderFrameLists, CountsSplitOpaqueTransparentAndSkipHidden) {
  std::unique_ptr<RenderServer> owned = RenderServer::Create();
  RenderServer& server = *owned;
  server.SetCameraTransform({0, 0, 0}, {});
  MeshInstanceId near = server.CreateMeshInstance(PrimitiveMesh::Cube, Matrix4::TRS({0, 0, 2}, {}, Vector3::One()));
  MeshInstanceId far = server.CreateMeshInstance(PrimitiveMesh::Cube, Matrix4::TRS({0, 0, 9}, {}, Vector3::One()));
  MeshInstanceId hidden = server.CreateMeshInstance(PrimitiveMesh::Sphere);
  server.CreateMeshInstance(PrimitiveMesh::Cone);
  // An alpha of 0.5 is what moves the two cubes to the transparent count; the cone keeps its
  // default colour and stays opaque.
  server.SetColor(near, {1, 0, 0, 0.5f});
  server.SetColor(far, {0, 1, 0, 0.5f});
  server.SetVisible(hidden, false);
  MeshInstanceId list[] = {near, hidden};
  server.CreateHighlight(list);
  // The counts are gathered here without drawing, so every change to the instances has to come
  // before it.
  server.PrepareFrame();
  const RenderStats& stats = server.Stats();
  // Four instances exist but only 1 + 2 are counted, because the hidden sphere belongs to neither
  // list.
  EXPECT_EQ(stats.opaqueInstances, 1);
  EXPECT_EQ(stats.transparentInstances, 2);
  EXPECT_EQ(stats.highlighted, 1) << "a hidden instance has no outline";
}

}  // namespace
}  // namespace shackle
