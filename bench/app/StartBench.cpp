// Start to the first drawn frame, as a player starts the game: the built shacklerun opened in a window
// on an X server of the benchmark's own (Xvfb, GL drawn by whatever driver the machine has), stopped by
// --time-start once its first frame is on screen. The time is the wall time from this program's spawn
// of the game to the game's mark after the first buffer swap; counters give the CPU time over all
// the game's threads to that moment and each stage's share (wall and CPU, as the game's one JSON line
// names them). Two data folders: a warm one, as a player's earlier launch left it (clips and sprites
// kept, the start-up check stamped, the consent dialog answered), and an empty one, as at a first
// launch (which also shows the consent dialog over the loading screen).
//
// Run by hand (not part of ./test): build/bench/app/app_start_bench; --benchmark_repetitions=N gives
// medians over N runs of the iterations. On a busy machine CPU time wanders less than wall time.
// SHACKLE_START_BENCH_GAME=PATH times another build of the game (one with --time-start) instead.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "XServer.h"

namespace shackle {
namespace {

using shackle::testing::XServer;

double MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// One launch: its times, or an error that says why there are none.
struct Launch {
  double wallMs = 0, cpuMs = 0;
  std::vector<std::pair<std::string, std::pair<double, double>>> stages;  // name, (wall, CPU) ms
  std::string error;
};

// Runs shacklerun with `args` in a window on the benchmark's X server; its standard output is read
// through a pipe (the times, when `timed`), its standard error is kept in `errFile` for a failure's
// message.
Launch RunGame(const std::vector<std::string>& args, const std::filesystem::path& errFile, bool timed) {
  Launch launch;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    // The game's window goes on our display, through X: not on a desktop's, not offscreen.
    if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
        entry.rfind("SDL_VIDEODRIVER=", 0) == 0)
      continue;
    env.push_back(entry);
  }
  env.push_back("DISPLAY=" + XServer::Get().Display());
  std::vector<char*> envp, argv;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Another build of the game (an older commit's, to compare two in one sitting) when named.
  const char* other = std::getenv("SHACKLE_START_BENCH_GAME");
  std::string program = other && *other ? other : SHACKLERUN;
  std::vector<std::string> all = args;
  all.insert(all.begin(), program);
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (::pipe(out) != 0) {
    launch.error = "no pipe";
    return launch;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const double spawnedNs = MonotonicNs();
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; rc == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  ::close(out[0]);
  int status = 0;
  if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    launch.error = "shacklerun failed (see " + errFile.string() + ")";
    return launch;
  }
  if (!timed) return launch;
  nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
  if (line.is_discarded() || !line.contains("shown_ns")) {
    launch.error = "shacklerun printed no times: " + text;
    return launch;
  }
  launch.wallMs = (line["shown_ns"].get<double>() - spawnedNs) / 1e6;
  launch.cpuMs = line["cpu_ms"].get<double>();
  for (const auto& stage : line["stages"])
    launch.stages.push_back(
        {stage["name"].get<std::string>(), {stage["wall_ms"].get<double>(), stage["cpu_ms"].get<double>()}});
  return launch;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// state.range(0): 1 warm data folder, 0 an empty one for every launch.
void BM_StartToFirstFrame(benchmark::State& state) {
  if (!XServer::Get().Running()) {
    state.SkipWithError("no X server: Xvfb (package xvfb) is not installed or did not start");
    return;
  }
  const bool warm = state.range(0) == 1;
  const auto folder = std::filesystem::temp_directory_path() / ("shacklerun-start-bench-" + std::to_string(::getpid()));
  const auto data = folder / "data";
  const auto errFile = folder / "err.txt";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  if (warm) {
    // A player's earlier launch: the consent dialog answered and a few seconds played, so its clips,
    // sprites and check stamp are kept, and the first frame is the loading screen alone.
    const auto answers = folder / "consent.jsonl";
    if (FILE* f = std::fopen(answers.c_str(), "w")) {
      std::fputs("{\"t\": 0, \"store\": {\"vozoridozi.gdpr.above_required_age\": 1, "
                 "\"vozoridozi.gdpr.terms_and_conditions\": 1}}\n", f);
      std::fclose(f);
    }
    Launch first =
        RunGame({"--data", data.string(), "--seconds", "3", "--scenario", answers.string()}, errFile, false);
    if (!first.error.empty()) {
      state.SkipWithError(first.error.c_str());
      return;
    }
  }
  std::vector<double> walls, cpus;
  std::map<std::string, std::pair<double, double>> stageSums;
  for (auto _ : state) {
    if (!warm) std::filesystem::remove_all(data);
    Launch launch = RunGame({"--data", data.string(), "--time-start"}, errFile, true);
    if (!launch.error.empty()) {
      state.SkipWithError(launch.error.c_str());
      break;
    }
    state.SetIterationTime(launch.wallMs / 1e3);
    walls.push_back(launch.wallMs);
    cpus.push_back(launch.cpuMs);
    for (const auto& [name, times] : launch.stages) {
      stageSums[name].first += times.first;
      stageSums[name].second += times.second;
    }
  }
  std::filesystem::remove_all(folder);
  if (walls.empty()) return;
  const double n = double(walls.size());
  state.counters["wall_ms_median"] = Median(walls);
  state.counters["cpu_ms_median"] = Median(cpus);
  double cpuSum = 0;
  for (double c : cpus) cpuSum += c;
  state.counters["cpu_ms_mean"] = cpuSum / n;
  for (const auto& [name, sums] : stageSums) {
    state.counters[name + "_wall_ms"] = sums.first / n;
    state.counters[name + "_cpu_ms"] = sums.second / n;
  }
}
BENCHMARK(BM_StartToFirstFrame)->ArgName("warm")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
}  // namespace shackle
