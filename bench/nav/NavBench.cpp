// Navigation costs on a level of the game's size: building a 60 x 60 mesh with 40 obstacles (what a
// level load pays), one crowd update of 30 officers chasing the prisoner (what every frame pays), and
// a wall switched off and on again (what a burst wall pays in its frame).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/nav/Navigation.h"

namespace shackle {
namespace {

NavGeometry Level() {
  NavGeometry geometry;
  geometry.AddGround({0, 0, 0}, 30, 30);
  return geometry;
}

// Forty walls and props spread over the level in a fixed pattern, some turned.
std::vector<NavBox> Obstacles() {
  std::vector<NavBox> boxes;
  for (int i = 0; i < 40; ++i) {
    float x = -25.0f + (i % 8) * 7.0f;
    float z = -24.0f + (i / 8) * 11.0f;
    bool wall = i % 3 == 0;
    boxes.push_back({{x, 1, z}, wall ? Vector3{2.5f, 1, 0.3f} : Vector3{0.8f, 1, 0.8f}, (i % 4) * 30.0f});
  }
  return boxes;
}

void BM_BuildLevelWith40Obstacles(benchmark::State& state) {
  NavGeometry geometry = Level();
  std::vector<NavBox> boxes = Obstacles();
  for (auto _ : state) {
    std::unique_ptr<NavWorld> server = NavWorld::Create();
    NavWorld& world = *server;
    for (const NavBox& box : boxes) world.AddObstacle(box);
    std::string error;
    bool built = world.Build(geometry, error);
    benchmark::DoNotOptimize(built);
  }
}
BENCHMARK(BM_BuildLevelWith40Obstacles)->Unit(benchmark::kMillisecond);

void BM_CrowdUpdate30Agents(benchmark::State& state) {
  std::unique_ptr<NavWorld> server = NavWorld::Create();
  NavWorld& world = *server;
  for (const NavBox& box : Obstacles()) world.AddObstacle(box);
  std::string error;
  world.Build(Level(), error);
  std::vector<AgentId> agents;
  for (int i = 0; i < 30; ++i) {
    agents.push_back(world.AddAgent({-28.0f + (i % 6) * 2.0f, 0, -28.0f + (i / 6) * 2.0f}, {.speed = 5.0f}));
  }
  int frame = 0;
  for (auto _ : state) {
    // The prisoner runs round the level; every officer re-aims at him each frame, as they do in a chase.
    float t = (frame++ % 3600) / 60.0f;
    Vector3 target{20.0f * std::cos(t * 0.2f), 0, 20.0f * std::sin(t * 0.2f)};
    for (AgentId agent : agents) world.SetDestination(agent, target);
    world.Update(1.0f / 60.0f);
  }
}
BENCHMARK(BM_CrowdUpdate30Agents)->Unit(benchmark::kMicrosecond);

void BM_WallSwitchedOffAndOn(benchmark::State& state) {
  std::unique_ptr<NavWorld> server = NavWorld::Create();
  NavWorld& world = *server;
  std::vector<ObstacleId> ids;
  for (const NavBox& box : Obstacles()) ids.push_back(world.AddObstacle(box));
  std::string error;
  world.Build(Level(), error);
  for (auto _ : state) {
    world.SetObstacleEnabled(ids[9], false);
    world.Update(0.0f);
    world.SetObstacleEnabled(ids[9], true);
    world.Update(0.0f);
  }
}
BENCHMARK(BM_WallSwitchedOffAndOn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace shackle
