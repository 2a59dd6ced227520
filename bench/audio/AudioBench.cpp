// What sound costs: one device buffer of mixing with many sources, one game frame of the clock and
// publishing (bare, and through the engine with AudioSource components), and synthesizing every clip
// of the game at load.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"

namespace shackle {
namespace {

ClipRef Tone(double seconds, int rate) {
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = rate;
  clip->samples.resize(std::size_t(seconds * rate));
  for (std::size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = float(std::sin(0.05 * double(i)));
  return clip;
}

// A level's worth of sources: looping music and rotor plus one-shots; state.range(0) sources.
void FillWorld(AudioWorld& world, int sources) {
  ClipRef clip = Tone(3.0, 22050);
  for (int i = 0; i < sources; ++i) {
    SourceId source = world.CreateSource(std::uint64_t(i));
    world.SetClip(source, clip);
    world.SetLoop(source, true);
    world.SetPitch(source, 0.8f + 0.01f * float(i));
    world.Play(source);
  }
}

void BM_MixDeviceBuffer(benchmark::State& state) {
  AudioWorld world(44100);
  FillWorld(world, int(state.range(0)));
  world.Advance(0.0);
  std::vector<float> out(1024 * 2);
  for (auto _ : state) {
    world.Mix(out.data(), 1024, 2);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixDeviceBuffer)->Arg(1)->Arg(8)->Arg(32);

void BM_AdvanceFrame(benchmark::State& state) {
  AudioWorld world(44100);
  FillWorld(world, int(state.range(0)));
  for (auto _ : state) world.Advance(1.0 / 60.0);
}
BENCHMARK(BM_AdvanceFrame)->Arg(8)->Arg(64);

// One headless frame of a scene whose objects each play a looping clip on their own AudioSource and
// apply the sound setting, as a level's officers, prisoner and ball do; the frame's other work is empty.
class SoundFollower : public Component {
 public:
  AudioSource* AS = nullptr;
  void OnCreate() override { AS = Object().GetComponent<AudioSource>(); }
  void OnFrame() override {
    FollowSoundSetting(*AS);
    if (!AS->IsPlaying()) AS->Play();
  }
};

void BM_ServiceFrame(benchmark::State& state) {
  Engine engine;
  AudioClipRef clip("bench/tone", Tone(3.0, 22050));
  for (int i = 0; i < state.range(0); ++i) {
    SceneObject& object = engine.CreateObject("Source " + std::to_string(i));
    AudioSource& source = object.AddComponent<AudioSource>();
    source.Clip = clip;
    source.Loop = true;
    source.Pitch = 0.8f + 0.01f * float(i);
    object.AddComponent<SoundFollower>();
  }
  Saved(engine).SetInt("Sound", 1);
  engine.Frame(1.0f / 60.0f);
  for (auto _ : state) engine.Frame(1.0f / 60.0f);
  state.counters["sources"] = double(engine.Service<AudioService>().World().SourceCount());
}
BENCHMARK(BM_ServiceFrame)->Arg(64);

void BM_SynthesizeEveryClip(benchmark::State& state) {
  for (auto _ : state) {
    ClipLibrary library(std::string(SHACKLE_SOURCE_DIR) + "/assets/audio");
    for (const std::string& path : library.Paths()) benchmark::DoNotOptimize(library.Find(path));
  }
}
BENCHMARK(BM_SynthesizeEveryClip)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shackle
