// A warm engine frame drawn through the render components must not allocate either: the service's push,
// the particle step, a highlight's refresh, the interface handing over its overlay and the draw itself
// (in their own test binary, since the counting replaces operator new for the whole program).
#include <gtest/gtest.h>

#include "CountingNew.h"

#include "platform/render/RenderComponents.h"

namespace shackle {
namespace {

TEST(RenderComponentFrame, WarmFrameThroughComponentsAndOverlayDoesNotAllocate) {
  RenderDeviceOptions o;
  o.width = 96;
  o.height = 64;
  o.headless = true;
  std::string error;
  auto device = RenderDevice::Create(o, error);
  if (!device) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  Engine engine;
  RenderService& service = engine.Service<RenderService>();
  service.UseDevice(device.get());
  SceneObject& cam = engine.CreateObject("Camera");
  cam.SetTag("MainCamera");
  cam.SetPosition({0, 5, -20});
  cam.AddComponent<Camera>();
  engine.CreateObject("Sun").AddComponent<DirectionalLight>();
  std::vector<SceneObject*> pieces;
  for (int i = 0; i < 200; ++i) {
    SceneObject& piece = engine.CreateObject("Brick");
    piece.SetPosition({float(i % 20) - 10, 0, float(i / 20)});
    piece.AddComponent<MeshRenderer>().SetColor({1, 0.5f, 0.2f, i % 7 == 0 ? 0.5f : 1.0f});
    pieces.push_back(&piece);
  }
  pieces[0]->AddComponent<Highlight>();
  engine.CreateObject("Sign").AddComponent<SpriteRenderer>();
  ParticleRecipe smoke;
  smoke.name = "alloc_smoke";
  smoke.looping = true;
  smoke.rate = 200;
  smoke.maxParticles = 200;
  service.Server().Particles().AddRecipe(smoke);
  engine.CreateObject("Smoke").AddComponent<ParticleEffect>().Recipe = "alloc_smoke";
  ASSERT_EQ(service.ParticleEffectCount(), 1);

  std::vector<uint8_t> white(8 * 8 * 4, 255);
  TextureId atlas = service.Server().CreateTexture(8, 8, white);
  std::vector<OverlayVertex> vertices = {
      {{0, 0}, {0, 1}, Color::White()}, {{40, 0}, {1, 1}, Color::White()}, {{40, 20}, {1, 0}, Color::White()}};
  std::vector<uint32_t> indices = {0, 1, 2};
  std::vector<OverlayDrawCommand> commands = {{atlas, 0, 3, true, 0, 0, 30, 30}};
  std::vector<uint8_t> glyph(2 * 2 * 4, 128);

  auto frame = [&](int i) {
    for (size_t k = 0; k < pieces.size(); k += 3) pieces[k]->SetPosition({float(k % 20) - 10, float(i) * 0.1f, float(k / 20)});
    engine.Frame(1.0f / 60);  // the highlight refreshes and the service pushes and steps in here
    service.Server().UpdateTexture(atlas, i % 4, 0, 2, 2, glyph);
    service.Server().SetOverlay(vertices, indices, commands);
    return service.Server().Draw();
  };
  for (int i = 0; i < 90; ++i) ASSERT_TRUE(frame(i)) << service.Server().LastError();
  long before = testing::AllocationCount();
  for (int i = 0; i < 10; ++i) frame(i);
  EXPECT_EQ(testing::AllocationCount() - before, 0);
  EXPECT_GT(service.Server().Stats().opaqueInstances, 100);
  EXPECT_GT(service.Server().Stats().billboards, 1);
  EXPECT_EQ(service.Server().Stats().highlighted, 1);
  service.UseDevice(nullptr);
}

}  // namespace
}  // namespace shackle
