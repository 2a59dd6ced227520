// Frame cost of the heaviest moment a level makes, headless: six shipped prisons whose 24 brick walls all
// burst within one second (the wall break the ball uses), their bricks flying, settling and sinking, 20
// shipped officers chasing, and the prisoner spawned by the real level hub running circles on the
// joystick with his ball swinging on its chain. Reports the mean and the 99th percentile of whole frames
// at the headless 1/60 s over 20 s of game time from the first burst, in wall time and in the thread's
// CPU time (steadier on a busy machine), the debris made and the most loose at once, and the process's
// memory high-water mark before and after the run. The Phases cases run the same with the engine's frame
// profile attached and report where the time goes (FramePhases.h), over all frames and the heaviest 1%.
// The tornado case is the same level with the tornado equipped instead of the ball, held for 10 s
// while the walls burst and the officers run into it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "FramePhases.h"
#include "enemies/BreakSteps.h"
#include "enemies/Bricks.h"
#include "enemies/Police.h"
#include "enemies/Prison.h"
#include "level/MainGame.h"
#include "platform/animation/Animation.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/input/Input.h"
#include "platform/nav/NavService.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderService.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/UiService.h"
#include "player/Bomb.h"
#include "player/Character.h"

namespace shackle {
namespace {

constexpr float kFrame = 1.0f / 60.0f;  // the executable's headless frame
constexpr int kPrisons = 6;
constexpr int kOfficers = 20;
constexpr float kPrisonRing = 26.0f;    // prisons stand on this circle round the middle of the ground
constexpr float kRunRadius = 18.0f;     // the prisoner's circle, clear of the parked car and the prisons
constexpr double kBurstSpan = 1.0;      // every wall goes within this long
constexpr double kMeasured = 20.0;      // game time measured from the first burst
constexpr double kWarmUp = 1.0;         // play time before the first burst (nav build, starts)
constexpr double kTornadoHeld = 10.0;   // the tornado case measures the press held this long

// The calling thread's CPU time: a frame's cost that other programs on a busy machine inflate far less
// than its wall time (they still crowd the caches and the cores' shared units).
double ThreadCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

long MaxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // kilobytes on Linux
}

// Resident size now, from /proc (the high-water mark above never falls, so it cannot show this).
long CurrentRssKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4;  // 4 KiB pages
}

float Flat(Vector3 a, Vector3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// The level as a world scene holds it: a walkable ground, the patrol points, one layout (switched on by
// the hub) with the prisons and the officers, then the shipped level hub, which spawns the prisoner, his
// ball and chain and the car from its loadout.
struct HeavyLevel {
  explicit HeavyLevel(bool tornado) : tornado(tornado) {}
  const bool tornado;  // the tornado equipped instead of the ball, spinning while the press is held
  Engine engine{3};
  std::string error;
  MainGame* hub = nullptr;
  std::vector<ObjectRef> walls;
  std::vector<Police*> officers;
  std::vector<Prison*> prisons;

  bool Build() {
    const std::string assets = std::string(SHACKLE_SOURCE_DIR) + "/assets";
    if (!UseAssets(engine, assets, error)) return false;
    AudioService& audio = engine.Service<AudioService>();
    audio.SetClipFolder(assets + "/audio");
    audio.Clips().LoadAll();
    if (!engine.Service<NavService>().LoadSettings(assets, error)) return false;
    if (!engine.Service<PhysicsService>().LoadSettings(assets, error)) return false;
    engine.Service<AnimationService>().SetFolder(assets + "/animation");
    engine.Service<RenderService>().SetAssetsFolder(assets);
    engine.Service<UiService>().SetAssetsFolder(assets);

    SceneObject& ground = engine.CreateObject("Ground");
    ground.SetTag("Step");
    ground.SetLayer(1);
    ground.AddComponent<NavSurface>().Size = {80, 0, 80};
    auto& slab = ground.AddComponent<BoxCollider>();
    slab.Size = {80, 1, 80};
    slab.Center = {0, -0.5f, 0};
    SceneObject& points = engine.CreateObject("All Point Patrol");
    for (int i = 0; i < 8; ++i) {
      const float a = float(i) * 2.0f * kPi / 8.0f;
      engine.CreateObject("Point" + std::to_string(i), &points).SetPosition({20 * std::cos(a), 0, 20 * std::sin(a)});
    }

    SceneObject& levels = engine.CreateObject("Manage Level");
    levels.SetTag("Manage Level");
    SceneObject& layout = engine.CreateObject("Level 1", &levels);
    layout.SetActive(false);
    SceneObject* prisonTemplate = engine.FindTemplate("prison/Prison", error);
    if (!prisonTemplate) return false;
    for (int i = 0; i < kPrisons; ++i) {
      const float a = (float(i) + 0.5f) * 2.0f * kPi / float(kPrisons);
      engine.Instantiate(*prisonTemplate, {kPrisonRing * std::cos(a), 0, kPrisonRing * std::sin(a)},
                         Quaternion::Identity(), &layout);
    }
    // Officers in two rings, between the prisoner's circle and the prisons and beyond the prisons, so
    // some are near and some have a long way to run.
    SceneObject* officerTemplate = engine.FindTemplate("police/Police", error);
    if (!officerTemplate) return false;
    for (int i = 0; i < kOfficers; ++i) {
      const float a = float(i) * 2.0f * kPi / float(kOfficers);
      const float r = (i % 2 == 0) ? 22.0f : 34.0f;
      engine.Instantiate(*officerTemplate, {r * std::cos(a), 0, r * std::sin(a)}, Quaternion::Identity(), &layout);
    }

    if (tornado) {
      Saved(engine).SetInt("TORNADO", 1);
      // One prisoner never freed, so opening every prison does not start the run to the car (the ball
      // case stops it by marking him as escaped, which would also stop the tornado).
      engine.CreateObject("Kept inside").SetTag("Prisonnier");
    }
    SceneObject* hubTemplate = engine.FindTemplate("level/MainGame", error);
    if (!hubTemplate) return false;
    hub = engine.Instantiate(*hubTemplate).GetComponent<MainGame>();
    if (!hub || !hub->Character) {
      error = "the level hub spawned no prisoner";
      return false;
    }
    if (!layout.ActiveSelf()) {
      error = "the level hub did not switch the layout on";
      return false;
    }
    // Nobody catches him: a caught prisoner stands still and the officers stop running, which would
    // leave the rest of the run measuring an idle level. Set before play, it also keeps the opened
    // prisons from starting the run to the car.
    if (!tornado) hub->Character->GetComponent<Character>()->Win = true;

    for (Prison* prison : engine.FindComponents<Prison>()) {
      prisons.push_back(prison);
      for (SceneObject* wall : prison->Walls()) walls.emplace_back(wall);
    }
    officers = engine.FindComponents<Police>();
    if (int(prisons.size()) != kPrisons || int(officers.size()) != kOfficers) {
      error = "the layout holds " + std::to_string(prisons.size()) + " prisons and " +
              std::to_string(officers.size()) + " officers";
      return false;
    }
    return true;
  }

  SceneObject& Prisoner() { return *hub->Character; }

  // Pure pursuit round the circle: aim at a point a little further along it, so the run holds its
  // circle whatever bumps it.
  Vector2 StickFor(Vector3 at) const {
    const float angle = std::atan2(at.z, at.x) + 0.5f;
    const Vector3 aim{kRunRadius * std::cos(angle), 0, kRunRadius * std::sin(angle)};
    Vector3 d{aim.x - at.x, 0, aim.z - at.z};
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    if (length < 1e-4f) return {1, 0};
    return {d.x / length, d.z / length};
  }

  // One frame as the headless executable runs it; returns its cost in microseconds.
  double Frame() {
    Input& input = engine.Service<Input>();
    input.SetStick(StickFor(Prisoner().Position()));
    if (tornado) input.SetPointer({1, 1}, true);  // the finger stays down: the tornado spins throughout
    const auto t0 = std::chrono::steady_clock::now();
    engine.Frame(kFrame);
    input.EndFrame();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  }

  // A wall broken as the ball breaks it: struck from just outside its prison, with the ball's own
  // dust, source and sound.
  void Burst(SceneObject& wall) {
    SceneObject* ballObject = engine.FindWithTag("Bomb");
    const Bomb* ball = ballObject ? ballObject->GetComponent<Bomb>() : nullptr;
    const Vector3 centre = wall.Parent() ? wall.Parent()->Position() : Vector3{};
    Vector3 out = wall.Position() - centre;
    out.y = 0;
    const float length = std::sqrt(out.x * out.x + out.z * out.z);
    BreakHit hit;
    hit.origin = wall.Position() + (length > 0 ? out * (0.8f / length) : Vector3{});
    if (ball) {
      hit.smoke = ball->Smoke;
      hit.audio = ball->AS.Get();
      hit.clipWalls = ball->ClipWalls;
    }
    BurstWall(wall, hit);
  }
};

// `split`: also report each phase's mean cost over all frames and over the heaviest 1% (FramePhases).
void RunHeavyLevel(benchmark::State& state, bool tornado, bool split) {
  for (auto _ : state) {
    const long rssBefore = MaxRssKb();
    HeavyLevel level(tornado);
    if (!level.Build()) {
      state.SkipWithError(("cannot build the level: " + level.error).c_str());
      return;
    }
    // The first joystick deflection starts play (the hub's PlayGame sends the officers out).
    for (double t = 0; t < kWarmUp; t += kFrame) level.Frame();
    if (!level.hub->StartGame) {
      state.SkipWithError("the joystick did not start the level");
      return;
    }

    // The split by phase costs a clock read round every call, so only its own runs take it.
    FrameProfile profile;
    FramePhases phases;
    if (split) level.engine.SetFrameProfile(&profile);
    const int frames = int((tornado ? kTornadoHeld : kMeasured) / kFrame + 0.5);
    const int burstFrames = int(kBurstSpan / kFrame);
    const int wallCount = int(level.walls.size());
    int debrisMade = 0;
    size_t debrisPeak = 0, debrisAtTwoSeconds = 0;
    long rssAtPeak = 0;
    std::vector<double> costs, cpuCosts;
    costs.reserve(size_t(frames));
    cpuCosts.reserve(size_t(frames));
    std::vector<Vector3> officerLast;
    for (Police* officer : level.officers) officerLast.push_back(officer->Object().Position());
    std::vector<float> officerPath(level.officers.size(), 0.0f);
    SceneObject* ballObject = level.engine.FindWithTag("Bomb");
    if (!ballObject != tornado) {
      state.SkipWithError(tornado ? "the tornado level has a ball" : "the level hub spawned no ball");
      return;
    }
    const Character& prisoner = *level.Prisoner().GetComponent<Character>();
    int tornadoFrames = 0;
    ObjectRef ball = ballObject ? ObjectRef(*ballObject) : ObjectRef();
    Vector3 ballLast = ball ? ball->Position() : Vector3{}, prisonerLast = level.Prisoner().Position();
    float ballPath = 0, prisonerPath = 0;
    int chasing = 0;

    int nextWall = 0;
    for (int f = 0; f < frames; ++f) {
      // Walls go in an even stream over the first second, a few frames apart. In play a burst runs
      // inside the frame (from the ball's contact), so its cost counts towards this frame.
      const double cpuStart = ThreadCpuMicros();
      const auto burstStart = std::chrono::steady_clock::now();
      while (nextWall < wallCount && nextWall * burstFrames <= f * wallCount) {
        if (SceneObject* wall = level.walls[size_t(nextWall)].Get()) {
          debrisMade += int(wall->ChildCount());
          level.Burst(*wall);
        }
        ++nextWall;
      }
      const double burstCost =
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - burstStart).count();
      costs.push_back(burstCost + level.Frame());
      cpuCosts.push_back(ThreadCpuMicros() - cpuStart);
      if (split) phases.Take(profile, burstCost * 1e-6);
      tornadoFrames += prisoner.ActiveTornado ? 1 : 0;

      const size_t loose = level.engine.FindComponents<Bricks>().size();
      if (loose > debrisPeak) {
        debrisPeak = loose;
        rssAtPeak = CurrentRssKb();
      }
      if (f == int(2.0 / kFrame)) debrisAtTwoSeconds = loose;
      if (f == burstFrames + 30) {
        for (Police* officer : level.officers) chasing += officer->Chase ? 1 : 0;
      }
      for (size_t i = 0; i < level.officers.size(); ++i) {
        const Vector3 at = level.officers[i]->Object().Position();
        officerPath[i] += Flat(at, officerLast[i]);
        officerLast[i] = at;
      }
      if (ball) {
        ballPath += Flat(ball->Position(), ballLast);
        ballLast = ball->Position();
      }
      prisonerPath += Flat(level.Prisoner().Position(), prisonerLast);
      prisonerLast = level.Prisoner().Position();
    }
    const long rssAfter = MaxRssKb();
    const size_t debrisAtEnd = level.engine.FindComponents<Bricks>().size();

    // The figure only counts if the level did the work it stands for.
    const int officersMoved =
        int(std::count_if(officerPath.begin(), officerPath.end(), [](float path) { return path > 5.0f; }));
    int opened = 0;
    for (Prison* prison : level.prisons) opened += prison->IsOpen ? 1 : 0;
    std::string fault;
    if (nextWall != wallCount || debrisMade == 0) fault = "not every wall burst";
    else if (opened != kPrisons) fault = "only " + std::to_string(opened) + " prisons opened";
    else if (debrisAtTwoSeconds < size_t(debrisMade) / 2) fault = "the debris was gone within two seconds";
    else if (chasing < kOfficers * 3 / 4) fault = "only " + std::to_string(chasing) + " officers chased";
    else if (officersMoved < kOfficers * 3 / 4) fault = "only " + std::to_string(officersMoved) + " officers moved";
    else if (!tornado && (!ball || ballPath < 100.0f))
      fault = "the ball hardly moved (" + std::to_string(ballPath) + ")";
    else if (tornado && tornadoFrames < frames * 95 / 100) fault = "the tornado was not spinning throughout";
    // He runs about 9.5 units a second (12 in the tornado); pinned by the car or a crowd for a third of
    // the run fails this.
    else if (prisonerPath < (tornado ? 70.0f : 120.0f))
      fault = "the prisoner hardly ran (" + std::to_string(prisonerPath) + ")";
    else if (level.hub->Lose) fault = "the prisoner was caught";
    // With every prison open the escape would start (he is retagged as a runner and the rope let go),
    // ending the chase this level stands for.
    else if (!level.Prisoner().CompareTag("Character")) fault = "the escape started";
    if (!fault.empty()) {
      state.SkipWithError(fault.c_str());
      return;
    }

    if (split) {
      level.engine.SetFrameProfile(nullptr);
      const auto mean = phases.MeanMicros(), heavy = phases.HeavyMeanMicros(costs);
      for (size_t p = 0; p < FramePhases::kCount; ++p) {
        state.counters[std::string("mean_") + FramePhases::kNames[p] + "_us"] = mean[p];
        state.counters[std::string("p99frames_") + FramePhases::kNames[p] + "_us"] = heavy[p];
      }
    }
    std::vector<double> sorted = costs;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double c : sorted) sum += c;
    double whole = sum * 1e-6;
    state.SetIterationTime(whole);  // the measured frames only, not building the level
    state.counters["frame_mean_us"] = sum / double(sorted.size());
    state.counters["frame_p99_us"] = sorted[size_t(double(sorted.size() - 1) * 0.99)];
    state.counters["frame_max_us"] = sorted.back();
    std::sort(cpuCosts.begin(), cpuCosts.end());
    double cpuSum = 0;
    for (double c : cpuCosts) cpuSum += c;
    state.counters["frame_cpu_mean_us"] = cpuSum / double(cpuCosts.size());
    state.counters["frame_cpu_p99_us"] = cpuCosts[size_t(double(cpuCosts.size() - 1) * 0.99)];
    state.counters["debris_made"] = debrisMade;
    state.counters["debris_peak_live"] = double(debrisPeak);
    state.counters["officers_chasing"] = chasing;
    state.counters["officers_moved"] = officersMoved;
    state.counters["debris_live_at_end"] = double(debrisAtEnd);
    if (tornado) {
      int knockedOut = 0;
      for (Police* officer : level.officers) knockedOut += officer->DeathPolice ? 1 : 0;
      state.counters["tornado_frames"] = tornadoFrames;
      state.counters["officers_knocked_out"] = knockedOut;
    } else {
      state.counters["ball_path"] = ballPath;
    }
    state.counters["prisoner_path"] = prisonerPath;
    state.counters["maxrss_before_kb"] = double(rssBefore);
    state.counters["maxrss_after_kb"] = double(rssAfter);
    state.counters["rss_at_debris_peak_kb"] = double(rssAtPeak);
  }
}
void BM_HeavyLevel(benchmark::State& state) { RunHeavyLevel(state, false, false); }
void BM_HeavyLevelTornado(benchmark::State& state) { RunHeavyLevel(state, true, false); }
void BM_HeavyLevelPhases(benchmark::State& state) { RunHeavyLevel(state, false, true); }
void BM_HeavyLevelTornadoPhases(benchmark::State& state) { RunHeavyLevel(state, true, true); }
BENCHMARK(BM_HeavyLevel)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_HeavyLevelTornado)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_HeavyLevelPhases)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_HeavyLevelTornadoPhases)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
}  // namespace shackle
