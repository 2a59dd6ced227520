// Frame cost of each picture setting in a portrait 1080 x 1920 target: a yard with brick walls,
// officers, the ball, a car and scattered debris, seen as the game's camera sees it. Each frame is
// finished (glFinish) before the clock stops, so a software rasteriser's work is counted in full.
// Arguments: shadows (0/1), anti-aliasing (0 off, 1 smooth, 2 multisample x4), resolution scale (%).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "platform/render/Render.h"

namespace shackle {
namespace {

constexpr int kWidth = 1080, kHeight = 1920;

struct Yard {
  std::unique_ptr<RenderDevice> device;
  std::unique_ptr<RenderServer> server;
  std::vector<MeshInstanceId> debris;

  Yard() {
    RenderDeviceOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.headless = true;
    std::string error;
    device = RenderDevice::Create(o, error);
    if (!device) return;
    server = RenderServer::Create(device.get());
    server->SetCameraTransform({0, 17, -16}, Quaternion::Euler(50, 0, 0));
    server->SetFieldOfView(50);
    server->SetDirectionalLight(Quaternion::Euler(50, -30, 0) * Vector3::Forward(), Color::White(), 1.0f);
    server->SetColor(server->CreateMeshInstance(PrimitiveMesh::Cube, Matrix4::TRS({0, -0.5f, 4}, {}, {30, 1, 40})),
                     {0.48f, 0.64f, 0.35f, 1});
    // Eight walls of 24 bricks.
    for (int w = 0; w < 8; ++w) {
      Vector3 base{float(w % 4) * 6 - 9, 0, float(w / 4) * 10 - 2};
      for (int b = 0; b < 24; ++b) {
        Vector3 p = base + Vector3{float(b % 6) * 0.5f - 1.25f, float(b / 6) * 0.5f + 0.25f, 0};
        MeshInstanceId id = server->CreateMeshInstance(PrimitiveMesh::Cube, Matrix4::TRS(p, {}, {0.5f, 0.5f, 0.4f}));
        server->SetColor(id, b % 2 ? Color{0.71f, 0.32f, 0.23f, 1} : Color{0.64f, 0.29f, 0.21f, 1});
      }
    }
    // Six officers and the prisoner: a capsule body and a sphere head each.
    for (int i = 0; i < 7; ++i) {
      Vector3 p{float(i) * 2.5f - 7.5f, 1, float(i % 3) * 3 + 2};
      server->SetColor(server->CreateMeshInstance(PrimitiveMesh::Capsule, Matrix4::TRS(p, {}, {0.6f, 0.5f, 0.6f})),
                       i ? Color{0.2f, 0.35f, 0.8f, 1} : Color{1, 0.5f, 0.1f, 1});
      server->SetColor(server->CreateMeshInstance(PrimitiveMesh::Sphere,
                                                  Matrix4::TRS(p + Vector3{0, 0.8f, 0}, {}, {0.45f, 0.45f, 0.45f})),
                       {0.95f, 0.75f, 0.6f, 1});
    }
    server->SetColor(server->CreateMeshInstance(PrimitiveMesh::Sphere, Matrix4::TRS({1, 0.6f, 0}, {}, {1.2f, 1.2f, 1.2f})),
                     {0.15f, 0.15f, 0.15f, 1});
    server->SetColor(server->CreateMeshInstance(PrimitiveMesh::Cube, Matrix4::TRS({6, 0.7f, 12}, {}, {2, 1.2f, 4})),
                     {0.85f, 0.1f, 0.1f, 1});
    for (int i = 0; i < 200; ++i) {
      MeshInstanceId id = server->CreateMeshInstance(PrimitiveMesh::Cube);
      server->SetColor(id, {0.7f, 0.35f, 0.25f, 1});
      debris.push_back(id);
    }
  }

  void Move(int frame) {
    for (size_t i = 0; i < debris.size(); ++i) {
      float x = float(i % 20) * 0.6f - 6, z = float(i / 20) * 0.6f + 4;
      server->SetWorldMatrix(debris[i], Matrix4::TRS({x, 0.2f + 0.02f * float(frame % 10), z},
                                                     Quaternion::Euler(float(i) * 7, float(frame), 0), {0.3f, 0.25f, 0.2f}));
    }
  }
};

void BM_PictureFrame(benchmark::State& state) {
  static Yard yard;
  if (!yard.device) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  PictureOptions o;
  o.shadows = state.range(0) != 0;
  o.antiAliasing = state.range(1) == 0   ? AntiAliasing::Off
                   : state.range(1) == 1 ? AntiAliasing::Smooth
                                         : AntiAliasing::Multisample;
  o.samples = 4;
  o.resolutionScale = float(state.range(2)) / 100.0f;
  yard.server->SetPictureOptions(o);
  int frame = 0;
  yard.Move(frame);
  yard.server->Draw();  // make the render targets outside the timing
  glFinish();
  for (auto _ : state) {
    yard.Move(++frame);
    if (!yard.server->Draw()) {
      state.SkipWithError(yard.server->LastError().c_str());
      return;
    }
    glFinish();
  }
  const RenderStats& stats = yard.server->Stats();
  state.SetLabel(std::string(o.shadows ? "shadows" : "no shadows") + ", " +
                 (stats.samples > 1 ? "multisample x" + std::to_string(stats.samples)
                                    : stats.smoothed ? std::string("smooth") : std::string("no smoothing")) +
                 ", scene " + std::to_string(stats.sceneWidth) + "x" + std::to_string(stats.sceneHeight));
}
BENCHMARK(BM_PictureFrame)
    ->ArgNames({"shadows", "aa", "scale"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}, {100, 75, 50}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace shackle
