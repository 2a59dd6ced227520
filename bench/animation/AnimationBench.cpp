// Frame cost of a level's animation: N officers whose controllers advance and switch between walking
// and running, with and without posing their primitive rigs from the shipped poses.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/animation/Animation.h"

namespace shackle {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

SceneObject& BuildOfficer(Engine& engine, bool posed) {
  SceneObject& root = engine.CreateObject("Police");
  SceneObject& hips = engine.CreateObject("Hips", &root);
  hips.SetLocalPosition({0, 0.9f, 0});
  SceneObject& body = engine.CreateObject("Body", &hips);
  for (const char* name : {"Head", "ArmL", "ArmR"}) engine.CreateObject(name, &body);
  engine.CreateObject("Hand.R", body.FindChild("ArmR"));
  for (const char* name : {"LegL", "LegR"}) engine.CreateObject(name, &hips);
  root.AddComponent<Animator>().Controller = "officer";
  if (posed) root.AddComponent<CharacterPose>();
  return root;
}

void RunLevel(benchmark::State& state, bool posed) {
  Engine engine;
  engine.Service<AnimationService>().SetFolder(std::string(SHACKLE_SOURCE_DIR) + "/assets/animation");
  std::vector<Animator*> officers;
  for (int i = 0; i < state.range(0); ++i)
    officers.push_back(BuildOfficer(engine, posed).GetComponent<Animator>());
  engine.Frame(kFrame);
  uint64_t frame = 0;
  for (auto _ : state) {
    // Every second each officer changes pace, so transitions and cross-fades are part of the cost.
    if (frame % 60 == 0)
      for (size_t i = 0; i < officers.size(); ++i) {
        bool run = ((frame / 60) + i) % 2 == 0;
        officers[i]->SetBool("Walking", !run);
        officers[i]->SetBool("IsRunning", run);
      }
    engine.Frame(kFrame);
    ++frame;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_ControllersOnly(benchmark::State& state) { RunLevel(state, false); }
void BM_PosedRigs(benchmark::State& state) { RunLevel(state, true); }

BENCHMARK(BM_ControllersOnly)->Arg(30)->Arg(200);
BENCHMARK(BM_PosedRigs)->Arg(30)->Arg(200);

}  // namespace
}  // namespace shackle
