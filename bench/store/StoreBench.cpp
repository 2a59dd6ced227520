// Costs of the saved-progress store as the game meets them: a key written in the middle of a frame
// (mean and 99th percentile, since one slow write is a visible stutter), a key read every frame,
// and the explicit save. The file store lives under $STORE_BENCH_DIR, else the temporary folder:
// point it at the disk you care about.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "platform/store/ProgressStore.h"

namespace shackle {
namespace {

class BenchFolder {
 public:
  BenchFolder() {
    const char* base = std::getenv("STORE_BENCH_DIR");
    std::string pattern =
        ((base != nullptr ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
         "shackle-store-bench-XXXXXX")
            .string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string StorePath() const { return (path_ / "progress.db").string(); }
  bool ok() const { return !path_.empty(); }

 private:
  std::filesystem::path path_;
};

// About as many keys as a well-played install holds, so writes land in a table of realistic size.
std::vector<std::string> TypicalKeys() {
  std::vector<std::string> keys = {"Money", "ProgressLevel", "Level", "World", "Sound", "Vibrate",
                                   "Button Coins", "Length_MissionPanel02", "FirtLaunch_DailyReward"};
  for (int i = 0; i < 90; ++i) keys.push_back("AllItemClothes" + std::to_string(i));
  return keys;
}

void Fill(ProgressStore& store, const std::vector<std::string>& keys) {
  for (size_t i = 0; i < keys.size(); ++i) store.SetInt(keys[i], static_cast<int32_t>(i));
}

// One write per iteration, timed by hand so the spread can be reported, not just the mean.
void TimedWrites(benchmark::State& state, const std::string& path) {
  auto store = ProgressStore::Open(path);
  if (store == nullptr) {
    state.SkipWithError("cannot open the store");
    return;
  }
  const std::vector<std::string> keys = TypicalKeys();
  Fill(*store, keys);
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(state.max_iterations));
  int32_t value = 0;
  for (auto _ : state) {
    const std::string& key = keys[static_cast<size_t>(value) % keys.size()];
    const auto start = std::chrono::steady_clock::now();
    store->SetInt(key, value);
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    micros.push_back(seconds * 1e6);
    ++value;
  }
  std::sort(micros.begin(), micros.end());
  const size_t p99Index = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(micros.size()))) - 1;
  state.counters["mean_us"] = std::accumulate(micros.begin(), micros.end(), 0.0) / static_cast<double>(micros.size());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[p99Index];
  state.counters["max_us"] = micros.back();
  // Writes slow enough to matter in a frame: in WAL mode these are the automatic checkpoints.
  state.counters["over_1ms"] =
      static_cast<double>(micros.end() - std::upper_bound(micros.begin(), micros.end(), 1000.0));
}

void BM_FileStoreWrite(benchmark::State& state) {
  BenchFolder folder;
  if (!folder.ok()) {
    state.SkipWithError("cannot make a scratch folder");
    return;
  }
  TimedWrites(state, folder.StorePath());
}
BENCHMARK(BM_FileStoreWrite)->Iterations(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same writes without a file: what SQLite and the cache cost apart from the disk.
void BM_MemoryStoreWrite(benchmark::State& state) { TimedWrites(state, ":memory:"); }
BENCHMARK(BM_MemoryStoreWrite)->Iterations(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Reading "Sound" as every audio source does each frame: served from the in-memory copy.
void BM_CachedRead(benchmark::State& state) {
  BenchFolder folder;
  auto store = ProgressStore::Open(folder.StorePath());
  if (store == nullptr) {
    state.SkipWithError("cannot open the store");
    return;
  }
  Fill(*store, TypicalKeys());
  const std::string key = "Sound";
  for (auto _ : state) benchmark::DoNotOptimize(store->GetInt(key, 1));
}
BENCHMARK(BM_CachedRead);

// The explicit save after a handful of writes: a checkpoint with a disk flush.
void BM_SaveAfterWrites(benchmark::State& state) {
  BenchFolder folder;
  auto store = ProgressStore::Open(folder.StorePath());
  if (store == nullptr) {
    state.SkipWithError("cannot open the store");
    return;
  }
  const std::vector<std::string> keys = TypicalKeys();
  Fill(*store, keys);
  int32_t value = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 5; ++i, ++value) store->SetInt(keys[static_cast<size_t>(value) % keys.size()], value);
    state.ResumeTiming();
    store->Save();
  }
}
BENCHMARK(BM_SaveAfterWrites)->Unit(benchmark::kMicrosecond);

// Opening a store of typical size at start-up: checks, loading every key.
void BM_OpenTypicalStore(benchmark::State& state) {
  BenchFolder folder;
  {
    auto store = ProgressStore::Open(folder.StorePath());
    if (store == nullptr) {
      state.SkipWithError("cannot open the store");
      return;
    }
    Fill(*store, TypicalKeys());
  }
  for (auto _ : state) {
    auto store = ProgressStore::Open(folder.StorePath());
    benchmark::DoNotOptimize(store.get());
  }
}
BENCHMARK(BM_OpenTypicalStore)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace shackle
