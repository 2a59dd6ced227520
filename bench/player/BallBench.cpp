// Frame cost of the shipped balls on their chains behind a prisoner who runs and turns, headless: the
// rope simulation, the ball bodies and their per-frame and per-step work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "level/MainGame.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/physics/PhysicsComponents.h"
#include "player/Bomb.h"
#include "player/Character.h"
#include "player/Rope.h"

namespace shackle {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_BallsOnChainsBehindARunningPrisoner(benchmark::State& state) {
  const int balls = int(state.range(0));
  Engine engine{3};
  engine.Service<PhysicsService>();
  std::string error;
  const std::string assets = std::string(SHACKLE_SOURCE_DIR) + "/assets";
  engine.Service<AudioService>().SetClipFolder(assets + "/audio");
  if (!UseAssets(engine, assets, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  SceneObject& ground = engine.CreateObject("Ground");
  ground.SetPosition({0, -0.5f, 0});
  ground.AddComponent<BoxCollider>().Size = {400, 1, 400};
  SceneObject& hubObject = engine.CreateObject("Hub");
  hubObject.SetActive(false);
  hubObject.SetTag("MainGame");
  auto& hub = hubObject.AddComponent<MainGame>();
  hub.SceneGuide = true;
  hubObject.SetActive(true);

  SceneObject& prisoner = engine.CreateObject("Prisoner");
  prisoner.SetTag("Character");
  prisoner.AddComponent<CapsuleCollider>();
  Body& body = prisoner.AddComponent<Body>();
  body.Kinematic = true;
  prisoner.AddComponent<Character>();
  engine.CreateObject("Connect", &prisoner).SetLocalPosition({0, 0.5f, -0.3f});
  hub.Character = prisoner;

  // Both loaded once up front; a template is looked up again before each copy, since loading one may
  // move the others.
  if (!engine.FindTemplate("level/ChainRope", error) || !engine.FindTemplate("level/Ball", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < balls; ++i) {
    engine.Instantiate(*engine.FindTemplate("level/ChainRope", error)).Child(0)->GetComponent<Rope>()->LengthBall = i;
    engine.Instantiate(*engine.FindTemplate("level/Ball", error)).SetPosition({float(i) - 0.5f * float(balls - 1), 0.5f, -1.5f});
  }
  for (int i = 0; i < 30; ++i) engine.Frame(kFrame);

  // Runs in a wide circle, so the balls are dragged and swung all the time.
  float angle = 0.0f;
  for (auto _ : state) {
    angle += kFrame * 0.8f;
    prisoner.SetPosition(prisoner.Position() + Vector3{std::cos(angle), 0, std::sin(angle)} * (6.0f * kFrame));
    engine.Frame(kFrame);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BallsOnChainsBehindARunningPrisoner)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace shackle
