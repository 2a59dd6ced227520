// A warm frame must not allocate: global operator new is counted around Draw (in its own test binary,
// since the counting replaces operator new for the whole program).
#include <gtest/gtest.h>

#include "CountingNew.h"

#include "platform/render/Render.h"

namespace shackle {
namespace {

TEST(RenderFrame, WarmFrameOfDebrisSpritesParticlesAndHighlightDoesNotAllocate) {
  RenderDeviceOptions o;
  o.width = 96;
  o.height = 64;
  o.headless = true;
  std::string error;
  auto device = RenderDevice::Create(o, error);
  if (!device) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  std::unique_ptr<RenderServer> owned = RenderServer::Create(device.get());
  RenderServer& server = *owned;
  server.SetCameraTransform({0, 5, -20}, Quaternion::Euler(15, 0, 0));
  std::vector<MeshInstanceId> pieces;
  for (int i = 0; i < 300; ++i) {
    MeshInstanceId id = server.CreateMeshInstance(PrimitiveMesh(i % kPrimitiveMeshCount),
                                                  Matrix4::TRS({float(i % 20) - 10, 0, float(i / 20)}, {}, Vector3::One()));
    server.SetColor(id, {1, 0.5f, 0.2f, i % 7 == 0 ? 0.5f : 1.0f});
    pieces.push_back(id);
  }
  server.CreateHighlight(std::span(pieces).first(5));
  server.CreateSprite({0, 3, 0}, {1, 1}, {1, 0, 0, 1});
  ParticleRecipe smoke;
  smoke.looping = true;
  smoke.rate = 200;
  smoke.maxParticles = 200;
  server.Particles().CreateEmitter(smoke, {0, 1, 0});
  // Warm up past the particles' lifetime, so the live count (and the lists sized by it) has settled.
  for (int i = 0; i < 90; ++i) {
    server.Particles().Step(1.0f / 60);
    ASSERT_TRUE(server.Draw()) << server.LastError();
  }
  long before = testing::AllocationCount();
  for (int i = 0; i < 10; ++i) {
    // Objects move and change colour as in play.
    for (size_t k = 0; k < pieces.size(); k += 3)
      server.SetWorldMatrix(pieces[k], Matrix4::TRS({float(k % 20) - 10, float(i) * 0.1f, float(k / 20)}, {}, Vector3::One()));
    server.Particles().Step(1.0f / 60);
    server.Draw();
  }
  EXPECT_EQ(testing::AllocationCount() - before, 0);
  EXPECT_GT(server.Stats().opaqueInstances, 0);
  EXPECT_GT(server.Stats().billboards, 1);
}

}  // namespace
}  // namespace shackle
