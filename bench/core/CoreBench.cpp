// Costs of the engine core: template copies, destruction, and a frame of many components.
#include <benchmark/benchmark.h>

#include "platform/core/Core.h"

namespace shackle {
namespace {

class Spinner : public Component {
 public:
  float Speed = 90.0f;
  ObjectRef Partner;
  void OnFrame() override {
    Object().Rotate({0, Speed * DeltaTime(), 0});
    angle += Speed * DeltaTime();
  }
  float angle = 0;
  static void Describe(ClassBuilder<Spinner>& c) {
    SHACKLE_FIELD(c, Speed);
    SHACKLE_FIELD(c, Partner);
  }
};

// A 20-object template: a root with 19 parts, each part with a component referring to a sibling,
// so the copy has references to remap.
SceneObject& MakeTemplate(Engine& engine) {
  SceneObject& root = engine.CreatePrototype("Wall");
  root.AddComponent<Spinner>();
  SceneObject* previous = &root;
  for (int i = 0; i < 19; ++i) {
    SceneObject& brick = engine.CreatePrototype("Brick", &root);
    brick.SetLocalPosition({float(i % 5), float(i / 5), 0});
    brick.AddComponent<Spinner>().Partner = previous;
    previous = &brick;
  }
  return root;
}

// Creating and destroying 10,000 objects: 500 copies of the 20-object template, then one end of frame.
void BM_CreateAndDestroy10000ObjectsFromTemplate(benchmark::State& state) {
  Engine engine;
  SceneObject& wall = MakeTemplate(engine);
  std::vector<SceneObject*> copies;
  copies.reserve(500);
  for (auto _ : state) {
    for (int i = 0; i < 500; ++i) copies.push_back(&engine.Instantiate(wall, {float(i), 0, 0}, Quaternion::Identity()));
    for (SceneObject* c : copies) engine.Destroy(c);
    copies.clear();
    engine.Frame(1.0f / 60);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_CreateAndDestroy10000ObjectsFromTemplate)->Unit(benchmark::kMillisecond);

// One frame of 5,000 components that each turn their object (250 copies of the template).
void BM_FrameOf5000Components(benchmark::State& state) {
  Engine engine;
  SceneObject& wall = MakeTemplate(engine);
  for (int i = 0; i < 250; ++i) engine.Instantiate(wall, {float(i), 0, 0}, Quaternion::Identity());
  engine.Frame(1.0f / 60);  // starts
  for (auto _ : state) engine.Frame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_FrameOf5000Components)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace shackle
