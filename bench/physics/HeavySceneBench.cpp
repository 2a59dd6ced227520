// The heavy debris scene through the engine (scene objects, Body, BoxCollider, CapsuleCollider and the
// physics service), built exactly as tools/peer/ builds it for raw Bullet and for Godot so that the
// three can be compared side by side (tools/peer/compare.py): an 80 x 1 x 80 ground, walls of 40 bricks
// (0.5 x 0.25 x 0.5, mass 0.01) resting in rows of 12 walls, an impulse on every brick at frame 10, and
// 30 upright kinematic capsules walking through them; 1,000 steps of 0.02 s, one step per frame.
// Reports the mean and 99th percentile step, the bricks still awake at the end and the peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsComponents.h"

namespace shackle {
namespace {

// Walls of 40 bricks, 12 walls a row, 30 capsules, 1,000 steps with the impulse at frame 10.
enum : int { kBricksPerWall = 40, kWallsPerRow = 12, kCapsules = 30, kSteps = 1000, kImpulseFrame = 10 };

// Where brick i of wall w starts; each further row of 12 walls stands 4 units nearer the capsules.
Vector3 BrickStart(int w, int i) {
  float rowZ = 10.0f - 4.0f * float(w / kWallsPerRow);
  return {-30.0f + 5.0f * float(w % kWallsPerRow) + 0.5f * float(i % 10), 0.125f + 0.25f * float(i / 10), rowZ};
}

struct HeavyScene {
  Engine engine;
  std::vector<Body*> bricks;
  std::vector<int> brickRow;
  std::vector<SceneObject*> capsules;

  explicit HeavyScene(int brickCount) {
    engine.Service<PhysicsService>();
    SceneObject& ground = engine.CreateObject("Ground");
    ground.SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().Size = {80, 1, 80};
    for (int n = 0; n < brickCount; ++n) {
      int w = n / kBricksPerWall, i = n % kBricksPerWall;
      SceneObject& brick = engine.CreateObject("Brick");
      brick.SetPosition(BrickStart(w, i));
      brick.AddComponent<BoxCollider>().Size = {0.5f, 0.25f, 0.5f};
      Body& body = brick.AddComponent<Body>();
      body.Mass = 0.01f;
      bricks.push_back(&body);
      brickRow.push_back(w / kWallsPerRow);
    }
    for (int k = 0; k < kCapsules; ++k) {
      SceneObject& capsule = engine.CreateObject("Capsule");
      capsule.SetPosition({-15.0f + float(k), 1, -5});
      auto& shape = capsule.AddComponent<CapsuleCollider>();
      shape.Radius = 0.4f;
      shape.Height = 1.8f;  // end to end: a straight part of 1.0 between the caps
      capsule.AddComponent<Body>().Kinematic = true;
      capsules.push_back(&capsule);
    }
    engine.Frame(0);  // every object live before the first step
  }

  // Frame f: the impulse at frame 10, the capsules' move, then one physics step.
  void Step(int f) {
    if (f == kImpulseFrame)
      for (size_t n = 0; n < bricks.size(); ++n) {
        Vector3 p = bricks[n]->Object().Position();
        Vector3 from{p.x, 0, 12.0f - 4.0f * float(brickRow[n])};
        bricks[n]->AddForce((p - from).Normalized() * 0.03f, ForceMode::Impulse);
      }
    for (int k = 0; k < kCapsules; ++k) {
      SceneObject& capsule = *capsules[size_t(k)];
      capsule.SetPosition(capsule.Position() + Vector3{0.1f * std::sin(0.05f * float(f) + float(k)), 0, 0.05f});
    }
    engine.Frame(kFixedStep);
  }

  int Awake() const {
    return int(std::count_if(bricks.begin(), bricks.end(), [](const Body* b) { return !b->IsSleeping(); }));
  }
};

double ThreadCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

void BM_HeavySceneStep(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    HeavyScene scene(int(state.range(0)));
    std::vector<double> micros;
    micros.reserve(kSteps);
    state.ResumeTiming();
    double cpuStart = ThreadCpuMicros();
    for (int f = 0; f < kSteps; ++f) {
      auto start = std::chrono::steady_clock::now();
      scene.Step(f);
      micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    double cpu = ThreadCpuMicros() - cpuStart;
    state.PauseTiming();
    double total = std::accumulate(micros.begin(), micros.end(), 0.0);
    auto p99 = micros.begin() + std::ptrdiff_t(double(micros.size()) * 0.99);
    std::nth_element(micros.begin(), p99, micros.end());
    state.counters["mean_us"] = total / double(kSteps);
    state.counters["p99_us"] = *p99;
    state.counters["cpu_us"] = cpu / double(kSteps);  // steadier than wall time on a busy machine
    state.counters["awake"] = scene.Awake();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_kb"] = double(usage.ru_maxrss);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HeavySceneStep)->Arg(480)->Arg(240)->Arg(960)->Arg(1920)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shackle
