// Cost of submitting one frame of a level full of debris through the render components: 800 objects
// with a MeshRenderer (moving, as bricks flying after a wall bursts, or at rest), a camera, a light and
// a dust effect. Measures RenderService's push plus the server's PrepareFrame, the CPU side of a frame.
#include <benchmark/benchmark.h>

#include "platform/render/RenderComponents.h"

namespace shackle {
namespace {

struct DebrisScene {
  Engine engine;
  RenderService& service = engine.Service<RenderService>();
  std::vector<SceneObject*> pieces;
  DebrisScene() {
    SceneObject& cam = engine.CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.SetPosition({0, 18, -14});
    cam.SetEulerAngles({50, 0, 0});
    cam.AddComponent<Camera>();
    engine.CreateObject("Sun").AddComponent<DirectionalLight>();
    SceneObject& wall = engine.CreateObject("Wall");
    for (int i = 0; i < 800; ++i) {
      SceneObject& piece = engine.CreateObject("Brick", &wall);
      piece.SetLocalScale({0.4f, 0.2f, 0.3f});
      auto& r = piece.AddComponent<MeshRenderer>();
      r.SetMesh(i % 10 == 0 ? PrimitiveMesh::Cylinder : PrimitiveMesh::Cube);
      r.SetColor({0.7f, 0.35f, 0.25f, i % 25 == 0 ? 0.6f : 1.0f});
      pieces.push_back(&piece);
    }
    ParticleRecipe dust;
    dust.name = "bench_dust";
    dust.looping = true;
    dust.rate = 120;
    dust.maxParticles = 200;
    service.Server().Particles().AddRecipe(dust);
    SceneObject& fx = engine.CreateObject("Dust");
    fx.AddComponent<ParticleEffect>().Recipe = "bench_dust";
    fx.GetComponent<ParticleEffect>()->Play();
  }
  void Move(int frame) {
    for (size_t i = 0; i < pieces.size(); ++i) {
      float x = float(i % 40) * 0.5f - 10, z = float(i / 40) * 0.5f - 5;
      pieces[i]->SetPositionAndRotation({x, 0.25f + 0.01f * float(frame % 10), z},
                                        Quaternion::Euler(float(i), float(frame), 0));
    }
  }
};

void BM_SubmitFrame800Moving(benchmark::State& state) {
  DebrisScene scene;
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();  // the physics moves the pieces; only the submission is measured
    scene.Move(frame++);
    state.ResumeTiming();
    scene.service.PushFrame();
    scene.service.Server().PrepareFrame();
    benchmark::DoNotOptimize(scene.service.Server().Stats().opaqueInstances);
  }
  state.counters["objects"] = double(scene.service.MeshRendererCount());
}
BENCHMARK(BM_SubmitFrame800Moving)->Unit(benchmark::kMicrosecond);

void BM_SubmitFrame800AtRest(benchmark::State& state) {
  DebrisScene scene;
  scene.Move(0);
  for (auto _ : state) {
    scene.service.PushFrame();
    scene.service.Server().PrepareFrame();
    benchmark::DoNotOptimize(scene.service.Server().Stats().opaqueInstances);
  }
}
BENCHMARK(BM_SubmitFrame800AtRest)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace shackle
