// One frame of a chase through the scene: 30 officers' NavAgent components re-aimed at the prisoner,
// the service syncing 40 NavObstacle walls and props, stepping the crowd and moving the objects.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/core/Core.h"
#include "platform/nav/NavService.h"

namespace shackle {
namespace {

// The prisoner runs round the level.
class Runner : public Component {
 public:
  void OnFrame() override {
    float t = float(Time().time);
    Object().SetPosition({20.0f * std::cos(t * 0.2f), 0, 20.0f * std::sin(t * 0.2f)});
  }
};

// An officer chasing him: a new destination every frame.
class Chase : public Component {
 public:
  SceneObject* target = nullptr;
  NavAgent* agent = nullptr;
  void OnFrame() override { agent->SetDestination(target->Position()); }
};

void BM_SceneFrame30AgentsChasing(benchmark::State& state) {
  Engine engine;
  NavService& nav = engine.Service<NavService>();
  engine.CreateObject("Floor").AddComponent<NavSurface>().Size = {60, 0, 60};
  for (int i = 0; i < 40; ++i) {
    SceneObject& prop = engine.CreateObject("Prop");
    prop.SetPosition({-25.0f + (i % 8) * 7.0f, 1, -24.0f + (i / 8) * 11.0f});
    prop.SetEulerAngles({0, (i % 4) * 30.0f, 0});
    prop.AddComponent<NavObstacle>().Size = i % 3 == 0 ? Vector3{5, 2, 0.6f} : Vector3{1.6f, 2, 1.6f};
  }
  SceneObject& prisoner = engine.CreateObject("Prisoner");
  prisoner.AddComponent<Runner>();
  for (int i = 0; i < 30; ++i) {
    SceneObject& officer = engine.CreateObject("Police");
    officer.SetPosition({-28.0f + (i % 6) * 2.0f, 0, -28.0f + (i / 6) * 2.0f});
    Chase& chase = officer.AddComponent<Chase>();
    chase.agent = &officer.AddComponent<NavAgent>();
    chase.agent->Speed = 5.0f;
    chase.target = &prisoner;
  }
  // A second of play first, so the crowd is on its way and the mesh built.
  for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60.0f);
  for (auto _ : state) engine.Frame(1.0f / 60.0f);
  state.counters["agents"] = nav.AgentCount();
  state.counters["builds"] = nav.BuildCount();
}
BENCHMARK(BM_SceneFrame30AgentsChasing)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace shackle
