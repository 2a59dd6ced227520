// What the scenario runner and the trace cost a frame: the runner's check before a frame with nothing
// due, and one trace line written and flushed (a store write during play is traced this way).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/Scenario.h"
#include "app/Trace.h"
#include "platform/store/SavedProgress.h"

namespace shackle {
namespace {

void BM_RunnerIdleFrame(benchmark::State& state) {
  Engine engine;
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "{\"t\": " + std::to_string(1000 + i) + ", \"key\": \"a\"}\n";
  ScenarioRunner runner(engine, ParseScenario(text), nullptr);
  runner.RunStartup();
  for (auto _ : state) runner.RunDue();
}
BENCHMARK(BM_RunnerIdleFrame);

void BM_TracedStoreWrite(benchmark::State& state) {
  auto path = std::filesystem::temp_directory_path() / ("shacklerun-bench-trace-" + std::to_string(::getpid()));
  std::string error;
  auto trace = Trace::Open(path.string(), error);
  if (!trace) {
    state.SkipWithError(error.c_str());
    return;
  }
  Engine engine;
  trace->Attach(engine);
  ProgressStore& store = Saved(engine);  // in memory: the cost measured is the trace line's
  int32_t value = 0;
  for (auto _ : state) store.SetInt("Money", ++value);
  engine.SetSceneListener(nullptr);
  store.SetListener(nullptr);
  trace.reset();
  std::filesystem::remove(path);
}
BENCHMARK(BM_TracedStoreWrite);

}  // namespace
}  // namespace shackle
