// Cost of one physics step through the engine in the wall-burst scene, made of components: 12 walls
// burst into 500 bricks of mass 0.01 under explosion forces, 30 kinematic officers' capsules walking,
// and the prisoner dragging the ball on its rope. Reports the mean and the 99th percentile of 1,000
// steps, from the burst on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsComponents.h"

namespace shackle {
namespace {

constexpr int kWalls = 12;
constexpr int kBricks = 500;
constexpr int kOfficers = 30;

// Walks its object round a circle, as an officer on patrol.
class Walker : public Component {
 public:
  Vector3 center;
  float radius = 3, speed = 3, angle = 0;
  void OnPhysicsStep() override {
    angle += speed / radius * DeltaTime();
    Object().SetPosition(center + Vector3{radius * std::cos(angle), 1, radius * std::sin(angle)});
  }
};

class Runner : public Component {
 public:
  void OnPhysicsStep() override {
    float t = float(Time().physicsTime);
    Vector3 heading{std::sin(t * 0.7f), 0, std::cos(t * 0.7f)};  // turning steadily: the ball swings
    Object().SetPosition(Object().Position() + heading * (12.0f * DeltaTime()));
  }
};

void BuildAndBurst(Engine& engine) {
  engine.Service<PhysicsService>();
  SceneObject& ground = engine.CreateObject("Ground");
  ground.SetPosition({0, -0.5f, 0});
  ground.AddComponent<BoxCollider>().Size = {400, 1, 400};
  // Walls of bricks, each wall a static box whose children are the bricks.
  std::vector<SceneObject*> walls;
  int perWall = (kBricks + kWalls - 1) / kWalls, made = 0;
  for (int w = 0; w < kWalls; ++w) {
    SceneObject& wall = engine.CreateObject("Wall");
    wall.SetTag("Bricks");
    wall.SetPosition({float(w % 4) * 12.0f - 18.0f, 1.0f, float(w / 4) * 12.0f - 12.0f});
    wall.AddComponent<BoxCollider>().Size = {3.5f, 2, 0.5f};
    for (int b = 0; b < perWall && made < kBricks; ++b, ++made) {
      SceneObject& brick = engine.CreateObject("Brick", &wall);
      brick.SetLocalPosition({float(b % 7) * 0.5f - 1.5f, float(b / 7) * 0.33f - 0.85f, 0});
      brick.SetLocalScale({0.48f, 0.3f, 0.45f});
    }
    walls.push_back(&wall);
  }
  for (int i = 0; i < kOfficers; ++i) {
    SceneObject& officer = engine.CreateObject("Police");
    officer.SetLayer(13);
    auto& capsule = officer.AddComponent<CapsuleCollider>();
    capsule.Radius = 0.35f;
    capsule.Height = 2;
    officer.AddComponent<Body>().Kinematic = true;
    auto& walker = officer.AddComponent<Walker>();
    walker.center = {float(i % 6) * 8.0f - 20.0f, 0, float(i / 6) * 8.0f - 16.0f};
    walker.angle = float(i);
  }
  SceneObject& prisoner = engine.CreateObject("Prisoner");
  prisoner.SetPosition({0, 1, 30});
  prisoner.AddComponent<CapsuleCollider>().Radius = 0.3f;
  prisoner.AddComponent<Body>().Kinematic = true;
  prisoner.AddComponent<Runner>();
  SceneObject& ball = engine.CreateObject("Ball");
  ball.SetPosition({0, 0.5f, 28});
  ball.AddComponent<SphereCollider>();
  Body& ballBody = ball.AddComponent<Body>();
  ballBody.Mass = 2;
  ballBody.Constraints = Freeze::PositionY | Freeze::RotationX | Freeze::RotationZ;
  auto& rope = engine.CreateObject("Rope").AddComponent<PhysicsRope>();
  rope.EndA = &prisoner;
  rope.EndB = &ball;
  engine.Frame(kFixedStep);

  // The burst, as the ball's hit does it: each brick gets a box and a light body, is pushed from the
  // point of impact (radius 0) and detached; the wall loses its box at once.
  for (SceneObject* wall : walls) {
    Vector3 impact = wall->Position() + Vector3{0, 0, -1};
    std::vector<SceneObject*> bricks = wall->Children();
    for (SceneObject* brick : bricks) {
      brick->AddComponent<BoxCollider>();
      Body& body = brick->AddComponent<Body>();
      body.Mass = 0.01f;
      body.AddExplosionForce(3.0f, impact, 0);
      brick->SetParent(nullptr);
    }
    engine.Destroy(wall->GetComponent<BoxCollider>());
    engine.Destroy(wall, 4.0);
  }
}

void BM_WallBurstStepThroughEngine(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine;
    BuildAndBurst(engine);
    std::vector<double> micros;
    micros.reserve(1000);
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) {
      auto start = std::chrono::steady_clock::now();
      engine.Frame(kFixedStep);  // exactly one physics step, plus the frame's component calls
      micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    state.PauseTiming();
    std::vector<double> sorted = micros;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double m : micros) sum += m;
    state.counters["mean_us"] = sum / double(micros.size());
    state.counters["p99_us"] = sorted[size_t(double(sorted.size()) * 0.99)];
    state.counters["bodies"] = double(engine.Service<PhysicsService>().BodyCount());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WallBurstStepThroughEngine)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shackle
