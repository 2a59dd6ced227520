// What sound costs: one device buffer of mixing with many sources, one game frame of the clock and
// publishing, and synthesizing every clip of the game at load.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/audio/Audio.h"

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

void BM_SynthesizeEveryClip(benchmark::State& state) {
  for (auto _ : state) {
    ClipLibrary library(std::string(SHACKLE_SOURCE_DIR) + "/assets/audio");
    for (const std::string& path : library.Paths()) benchmark::DoNotOptimize(library.Find(path));
  }
}
BENCHMARK(BM_SynthesizeEveryClip)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shackle
