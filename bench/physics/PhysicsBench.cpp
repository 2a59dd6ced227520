// The cost of one physics step in the busiest moment of a level: 12 walls burst at once into 500 loose
// bricks of mass 0.01 flung by explosion forces, 30 officers (kinematic capsules) walking, and the ball
// dragged on its rope by a running prisoner. Reports the mean and the 99th percentile over 1,000 steps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/physics/Physics.h"

namespace shackle {
namespace {

constexpr int kWalls = 12;
constexpr int kDebris = 500;
constexpr int kOfficers = 30;
constexpr int kSteps = 1000;

// The constructor builds the scene whole: standing walls, kinematic walkers, and the ball roped to
// the prisoner. Burst then swaps a wall for loose bricks, and Step moves the walkers and advances
// the world. Walker positions are pure functions of the step number, so callers must pass
// consecutive steps for smooth motion.
struct Scene {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  // Bound to what `server` points at, so `server` must stay declared first: members are
  // initialised in declaration order.
  PhysicsWorld& world = *server;
  std::vector<ColliderId> walls;
  std::vector<BodyId> officers;
  BodyId prisoner, ball;
  int debris = 0;

  Scene() {
    ColliderDesc ground;
    ground.shape = ColliderShape::Box({}, {200, 1, 200});
    ground.objectPosition = {0, -0.5f, 0};
    world.CreateCollider(ground);
    for (int w = 0; w < kWalls; ++w) {
      ColliderDesc wall;
      wall.shape = ColliderShape::Box({}, {3.0f, 2.1f, 0.3f});
      wall.objectPosition = WallCenter(w);
      wall.objectRotation = Quaternion::Euler(0, float(w) * 30.0f, 0);
      walls.push_back(world.CreateCollider(wall));
    }
    for (int i = 0; i < kOfficers; ++i) {
      BodyDesc desc;
      desc.kinematic = true;
      desc.position = OfficerAt(i, 0);
      officers.push_back(world.CreateBody(desc));
      ColliderDesc capsule;
      capsule.body = officers.back();
      capsule.shape = ColliderShape::Capsule({0, 1, 0}, 0.35f, 2.0f);
      capsule.layer = 13;
      world.CreateCollider(capsule);
    }
    BodyDesc prisonerDesc;
    prisonerDesc.kinematic = true;
    prisonerDesc.position = PrisonerAt(0);
    prisoner = world.CreateBody(prisonerDesc);
    ColliderDesc body;
    body.body = prisoner;
    body.shape = ColliderShape::Capsule({0, 0.5f, 0}, 0.3f, 1.8f);
    world.CreateCollider(body);
    BodyDesc ballDesc;
    ballDesc.mass = 2.0f;
    // Starts 2.5 behind the prisoner, who sets off towards +z, so the 3.0 rope begins slack.
    ballDesc.position = PrisonerAt(0) + Vector3(0, 0, -2.5f);
    ballDesc.constraints = Freeze::PositionY | Freeze::RotationX | Freeze::RotationZ;
    ball = world.CreateBody(ballDesc);
    ColliderDesc sphere;
    sphere.body = ball;
    sphere.shape = ColliderShape::Sphere({}, 0.5f);
    world.CreateCollider(sphere);
    RopeDesc rope;
    rope.bodyA = prisoner;
    rope.bodyB = ball;
    rope.length = 3.0f;
    world.CreateRope(rope);
  }

  static Vector3 WallCenter(int w) {
    float a = float(w) / kWalls * 2.0f * kPi;
    return {std::cos(a) * 25.0f, 1.05f, std::sin(a) * 25.0f};
  }
  static Vector3 OfficerAt(int i, int step) {
    // The angle grows 0.004 rad a step and the radius is 12, 15, 18, 21 or 24, so outer officers
    // walk faster: 0.048 units a step at 12, 0.096 at 24.
    float a = float(i) / kOfficers * 2.0f * kPi + float(step) * 0.004f;
    float r = 12.0f + float(i % 5) * 3.0f;
    return {std::cos(a) * r, 0.0f, std::sin(a) * r};
  }
  static Vector3 PrisonerAt(int step) {
    float a = float(step) * kFixedStep * 12.0f / 8.0f;  // 12 units/s round a circle of radius 8
    return {std::cos(a) * 8.0f, 0.5f, std::sin(a) * 8.0f};
  }

  // A wall bursts: its collider goes, its bricks become bodies flung from the ball's side.
  void Burst(int w) {
    // Removed before the bricks are made, since they fill the same space and would otherwise start
    // inside the wall's box.
    world.DestroyCollider(walls[w]);
    Vector3 center = WallCenter(w);
    // Must match the rotation the constructor gave this wall, or the bricks would not line up with
    // it.
    Quaternion rotation = Quaternion::Euler(0, float(w) * 30.0f, 0);
    // Shares the bricks still unmade among the walls still standing, so the total comes to exactly
    // kDebris: 500 / 12 gives 41 for each of the first four walls, then 336 / 8 gives 42 for each
    // of the other eight. This relies on bursting every wall once, in index order.
    int count = (kDebris - debris) / (kWalls - w);
    for (int i = 0; i < count; ++i) {
      // Rows of six, 0.5 apart across and 0.3 up, a little more than the brick's 0.48 by 0.28. The
      // 42nd brick (i = 41) ends the seventh row at x 1.25, y 0.9.
      Vector3 local{-1.25f + float(i % 6) * 0.5f, -0.9f + float(i / 6) * 0.3f, 0};
      BodyDesc desc;
      desc.mass = 0.01f;
      desc.position = center + rotation * local;
      desc.rotation = rotation;
      BodyId piece = world.CreateBody(desc);
      ColliderDesc box;
      box.body = piece;
      box.shape = ColliderShape::Box({}, {0.48f, 0.28f, 0.28f});
      world.CreateCollider(box);
      world.AddExplosionForce(piece, 3.0f, center + rotation * Vector3(0, 0, -1), 0);
      ++debris;
    }
  }

  void Step(int step) {
    for (int i = 0; i < kOfficers; ++i) world.MoveKinematic(officers[i], OfficerAt(i, step), Quaternion::Identity());
    world.MoveKinematic(prisoner, PrisonerAt(step), Quaternion::Identity());
    world.Step(kFixedStep);
    // Events are drained after each step, so that cost is part of the measured time.
    PhysicsEvent e;
    while (world.NextEvent(e)) benchmark::DoNotOptimize(e);
  }
};

void BM_WallBurstStep(benchmark::State& state) {
  // Declared outside the loop, so the statistics pool the steps of all iterations.
  std::vector<double> micros;
  micros.reserve(size_t(kSteps) * 4);
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>();
    for (int step = 0; step < 25; ++step) scene->Step(step);  // the ball settles on its rope
    for (int w = 0; w < kWalls; ++w) scene->Burst(w);
    state.ResumeTiming();
    for (int step = 0; step < kSteps; ++step) {
      auto start = std::chrono::steady_clock::now();
      // Carries on from the 25 settling steps; restarting at 0 would throw the prisoner back 0.72
      // rad round his circle.
      scene->Step(25 + step);
      auto end = std::chrono::steady_clock::now();
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    state.PauseTiming();
    // Destroyed here, while the timer is paused, to keep teardown out of the iteration's time.
    scene.reset();
    state.ResumeTiming();
  }
  std::sort(micros.begin(), micros.end());
  double sum = 0;
  for (double m : micros) sum += m;
  state.counters["step_mean_us"] = sum / double(micros.size());
  // Needs the sort above. With 3,000 samples, 2999 * 0.99 truncates to index 2969.
  state.counters["step_p99_us"] = micros[size_t(double(micros.size() - 1) * 0.99)];
  state.counters["step_max_us"] = micros.back();
  state.counters["steps"] = double(micros.size());
}
BENCHMARK(BM_WallBurstStep)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shackle
