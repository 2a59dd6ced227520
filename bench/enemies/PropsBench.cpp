// Frame cost of the busiest moment the props make: 20 shipped brick walls (480 bricks) ringed round a
// shipped TNT blast that bursts them all within a tenth of a second, then the bricks flying, settling,
// sinking and vanishing. Reports the mean and the 99th percentile of whole frames (1/60 s) over the 6 s
// from the bang on, and how many pieces were loose at the peak.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "enemies/Bricks.h"
#include "level/MainGame.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/physics/PhysicsComponents.h"

namespace shackle {
namespace {

constexpr int kWalls = 20;
constexpr float kRing = 5.0f;  // walls stand this far from the blast, inside its final radius of 6

void BuildScene(Engine& engine) {
  std::string error;
  const std::string assets = std::string(SHACKLE_SOURCE_DIR) + "/assets";
  if (!UseAssets(engine, assets, error)) std::abort();
  engine.Service<AudioService>().SetClipFolder(assets + "/audio");
  engine.Service<PhysicsService>();
  SceneObject& ground = engine.CreateObject("Ground");
  ground.SetPosition({0, -0.5f, 0});
  ground.AddComponent<BoxCollider>().Size = {200, 1, 200};
  SceneObject& hub = engine.CreateObject("Hub");
  hub.SetActive(false);
  hub.SetTag("MainGame");
  auto& mg = hub.AddComponent<MainGame>();
  mg.SceneGuide = true;
  mg.BrickTimer = 3;
  hub.SetActive(true);
  SceneObject* wall = engine.FindTemplate("props/Wall", error);
  if (!wall) std::abort();
  for (int i = 0; i < kWalls; ++i) {
    const float a = 2.0f * kPi * float(i) / float(kWalls);
    SceneObject& copy = engine.Instantiate(*wall);
    copy.SetPosition({kRing * std::cos(a), wall->LocalPosition().y, kRing * std::sin(a)});
    copy.SetEulerAngles({0, -a * kRadToDeg + 90.0f, 0});
  }
  engine.Frame(1.0f / 60.0f);
}

void BM_WallsBurstByABlast(benchmark::State& state) {
  std::vector<double> frames;
  size_t peak = 0;
  for (auto _ : state) {
    Engine engine(3);
    BuildScene(engine);
    std::string error;
    SceneObject* tnt = engine.FindTemplate("props/TNT", error);
    if (!tnt) std::abort();
    double iteration = 0;
    engine.Instantiate(*tnt, Vector3{0, 1, 0}, Quaternion());
    for (int f = 0; f < 360; ++f) {
      auto t0 = std::chrono::steady_clock::now();
      engine.Frame(1.0f / 60.0f);
      frames.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
      iteration += frames.back() * 1e-6;
      if (f == 30) peak = std::max(peak, engine.FindComponents<Bricks>().size());
    }
    state.SetIterationTime(iteration);  // the frames only, not building the scene
  }
  std::sort(frames.begin(), frames.end());
  double sum = 0;
  for (double f : frames) sum += f;
  state.counters["frame_mean_us"] = frames.empty() ? 0 : sum / double(frames.size());
  state.counters["frame_p99_us"] = frames.empty() ? 0 : frames[size_t(double(frames.size() - 1) * 0.99)];
  state.counters["loose_pieces"] = double(peak);
}
BENCHMARK(BM_WallsBurstByABlast)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
}  // namespace shackle
