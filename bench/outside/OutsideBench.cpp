// What the game pays per call to the outside services in the middle of a frame: an analytics event
// (a flushed JSON line), a statistics call, a remote value, a readiness question, an address check.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "platform/outside/Outside.h"

namespace shackle {
namespace {

std::filesystem::path ScratchFolder() {
  // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string,
  // and after a successful call that same string holds the new folder's path.
  std::string pattern = (std::filesystem::temp_directory_path() / "shackle-outside-bench-XXXXXX").string();
  return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::temp_directory_path();
}

void BM_AnalyticsDesignEvent(benchmark::State& state) {
  std::filesystem::path folder = ScratchFolder();
  {
    Analytics analytics(folder / "analytics.jsonl");
    analytics.Initialize();
    for (auto _ : state) analytics.DesignEvent("Rewarded:level_fail_kwpd:Opened:12", 3);
  }
  // The inner block has already destroyed the Analytics object here, so its file is removed only
  // after its writer is gone.
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AnalyticsDesignEvent);

void BM_StatisticsStartLevel(benchmark::State& state) {
  std::filesystem::path folder = ScratchFolder();
  {
    Tq::TjManager stats(folder / "statistics.jsonl");
    // The same level is started on every pass, with no call to end it in between.
    for (auto _ : state) stats.StartLevel("L_12");
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StatisticsStartLevel);

void BM_RemoteValueLookup(benchmark::State& state) {
  AdReadiness readiness;
  HeadlessAdPresenter presenter;
  PelioVorla mediation(readiness, presenter);
  // Keys run from I_KEY_0 to I_KEY_49, so the lookup of I_KEY_37 below asks for a stored value,
  // 37, rather than the fallback 0.
  for (int i = 0; i < 50; ++i) mediation.SetRemoteValue("I_KEY_" + std::to_string(i), int64_t{i});
  for (auto _ : state) benchmark::DoNotOptimize(mediation.GetRemoteLong("I_KEY_37", 0));
}
BENCHMARK(BM_RemoteValueLookup);

void BM_PlacementReady(benchmark::State& state) {
  Settings settings;
  AdReadiness readiness;
  // The one placement marked here is not the one asked about in the loop.
  readiness.SetReady("level_fail_kwpd", false);
  HeadlessAdPresenter presenter;
  Tq::ADManager ads(settings, readiness, presenter);
  for (auto _ : state) benchmark::DoNotOptimize(ads.IsAdReady("level_win_kwpd"));
}
BENCHMARK(BM_PlacementReady);

void BM_WebAddressCheck(benchmark::State& state) {
  WebAddressOpener opener({"shacklerun.example", "play.google.com"}, nullptr);
  for (auto _ : state) {
    // The address's host is the second of the two listed. DoNotOptimize keeps the compiler from
    // dropping the unused answer.
    benchmark::DoNotOptimize(opener.IsAllowed("https://play.google.com/store/apps/details?id=run.shackle.game"));
  }
}
BENCHMARK(BM_WebAddressCheck);

void BM_HapticPulseWithoutDevice(benchmark::State& state) {
  Haptics haptics;
  for (auto _ : state) {
    haptics.Medium();
    // Each pass moves time on by one 60 Hz frame after its pulse, so an iteration is a request
    // plus a frame's upkeep.
    haptics.Advance(1.0f / 60.0f);
  }
}
BENCHMARK(BM_HapticPulseWithoutDevice);

}  // namespace
}  // namespace shackle
