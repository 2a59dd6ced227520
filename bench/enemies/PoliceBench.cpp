// Frame cost of a level's police: 20 officers from the real template on a walkable ground, patrolling
// or chasing a prisoner who runs in a circle (he has already won, so nobody catches him and the chase
// goes on for the whole run). Each iteration is one 1/60 s frame: sensing, decisions, the crowd, the
// physics step and the poses.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "enemies/Police.h"
#include "platform/animation/Animation.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/nav/NavService.h"
#include "platform/physics/PhysicsComponents.h"
#include "player/Character.h"

namespace shackle {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kOfficers = 20;

struct PoliceLevel {
  Engine engine{3};
  Character* prisoner = nullptr;
  float angle = 0.0f;

  explicit PoliceLevel(bool chase) {
    std::string assets = std::string(SHACKLE_SOURCE_DIR) + "/assets";
    std::string error;
    if (!UseAssets(engine, assets, error)) std::abort();
    engine.Service<AudioService>().SetClipFolder(assets + "/audio");
    engine.Service<NavService>().LoadSettings(assets, error);
    engine.Service<PhysicsService>().LoadSettings(assets, error);
    engine.Service<AnimationService>().SetFolder(assets + "/animation");

    SceneObject& ground = engine.CreateObject("Ground");
    ground.SetLayer(1);
    ground.AddComponent<NavSurface>().Size = {60, 0, 60};
    auto& slab = ground.AddComponent<BoxCollider>();
    slab.Size = {60, 1, 60};
    slab.Center = {0, -0.5f, 0};
    SceneObject& points = engine.CreateObject("All Point Patrol");
    for (int i = 0; i < 8; ++i) {
      float a = float(i) * 0.785f;
      engine.CreateObject("Point" + std::to_string(i), &points).SetPosition({20 * std::cos(a), 0, 20 * std::sin(a)});
    }
    SceneObject& p = engine.CreateObject("Prisoner");
    p.SetTag("Character");
    p.AddComponent<CapsuleCollider>().Center = {0, 1, 0};
    Body& body = p.AddComponent<Body>();
    body.UseGravity = false;
    body.Constraints = Freeze::All;
    prisoner = &p.AddComponent<Character>();
    prisoner->Win = true;
    prisoner->InvisibleFromPolice = !chase;  // patrol only: unseen, unsensed

    SceneObject* tpl = engine.FindTemplate("police/Police", error);
    for (int i = 0; i < kOfficers; ++i) {
      float x = -24.0f + float(i % 5) * 12.0f, z = -18.0f + float(i / 5) * 12.0f;
      Police& police = *engine.Instantiate(*tpl, {x, 0, z}, Quaternion{}).GetComponent<Police>();
      police.Character = &p;
      police.RandomPoint();
      if (chase) police.ChaseCharacter();
    }
    for (int i = 0; i < 60; ++i) Step();  // past the first frames (mesh build, starts)
  }

  void Step() {
    angle += 0.8f * kFrame;  // about 6 units per second on a circle of 8
    prisoner->Object().SetPosition({8 * std::cos(angle), 0, 8 * std::sin(angle)});
    engine.Frame(kFrame);
  }
};

void BM_PoliceFrame(benchmark::State& state) {
  PoliceLevel level(state.range(0) != 0);
  for (auto _ : state) level.Step();
  state.SetLabel(state.range(0) ? "20 chasing" : "20 patrolling");
}
BENCHMARK(BM_PoliceFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace shackle
