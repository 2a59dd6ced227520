// Cost of one frame of a level full of debris: 800 mesh instances moving each frame, a few transparent,
// some dust particles. PrepareFrame is the CPU side alone; Draw adds the GL calls (and, offscreen on a
// machine without a GPU, the software rasteriser's work, as finished by a read-back every frame).
#include <benchmark/benchmark.h>

#include "platform/render/Render.h"

namespace shackle {
namespace {

struct DebrisLevel {
  std::unique_ptr<RenderDevice> device;
  std::unique_ptr<RenderServer> server;
  std::vector<MeshInstanceId> pieces;
  explicit DebrisLevel(bool withDevice) {
    if (withDevice) {
      RenderDeviceOptions o;
      o.width = 540;
      o.height = 960;
      o.headless = true;
      std::string error;
      device = RenderDevice::Create(o, error);
    }
    server = RenderServer::Create(device.get());
    server->SetTargetSize(540, 960);
    server->SetCameraTransform({0, 18, -14}, Quaternion::Euler(50, 0, 0));
    for (int i = 0; i < 800; ++i) {
      MeshInstanceId id = server->CreateMeshInstance(i % 10 == 0 ? PrimitiveMesh::Cylinder : PrimitiveMesh::Cube);
      server->SetColor(id, {0.7f, 0.35f, 0.25f, i % 25 == 0 ? 0.6f : 1.0f});
      pieces.push_back(id);
    }
    ParticleRecipe dust;
    dust.looping = true;
    dust.rate = 120;
    dust.maxParticles = 200;
    server->Particles().CreateEmitter(dust, {0, 0.5f, 0});
  }
  void Move(int frame) {
    for (size_t i = 0; i < pieces.size(); ++i) {
      float x = float(i % 40) * 0.5f - 10, z = float(i / 40) * 0.5f - 5;
      server->SetWorldMatrix(pieces[i], Matrix4::TRS({x, 0.25f + 0.01f * float(frame % 10), z},
                                                     Quaternion::Euler(float(i), float(frame), 0), {0.4f, 0.2f, 0.3f}));
    }
    server->Particles().Step(1.0f / 60);
  }
};

void BM_PrepareFrame800(benchmark::State& state) {
  DebrisLevel level(false);
  int frame = 0;
  for (auto _ : state) {
    level.Move(frame++);
    level.server->PrepareFrame();
    benchmark::DoNotOptimize(level.server->Stats().opaqueInstances);
  }
}
BENCHMARK(BM_PrepareFrame800)->Unit(benchmark::kMicrosecond);

void BM_DrawFrame800(benchmark::State& state) {
  DebrisLevel level(true);
  if (!level.device) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  Image image;
  int frame = 0;
  for (auto _ : state) {
    level.Move(frame++);
    level.server->Draw();
    level.server->ReadPixels(&image);  // waits for the frame to be finished
  }
}
BENCHMARK(BM_DrawFrame800)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shackle
