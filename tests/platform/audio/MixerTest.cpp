// The mixer rendered into a buffer with no device: audibility, volume, pitch by resampling, channel
// mapping, the end of a clip, agreement between the mixed playhead and the logical clock, and the
// device output's fallback to silence with unchanged logical state.
#include <gtest/gtest.h>

#include <cstdlib>

#include "AudioTestUtil.h"

namespace shackle {
namespace {

using test::ConstantClip;
using test::SineClip;

constexpr int kRate = 8000;

std::vector<float> MixFrames(AudioWorld& world, int frames, int channels) {
  std::vector<float> out(std::size_t(frames) * channels, 123.0f);  // junk: Mix must overwrite it
  world.Mix(out.data(), frames, channels);
  return out;
}

TEST(MixerTest, PlayedClipIsAudibleAndScaledByVolumeAndMaster) {
  AudioWorld world(kRate);
  SourceId source = world.CreateSource();
  world.SetClip(source, SineClip(1.0));
  EXPECT_EQ(test::Peak(MixFrames(world, 800, 2)), 0.0f);  // nothing plays yet
  world.Play(source);
  std::vector<float> full = MixFrames(world, 800, 2);
  EXPECT_NEAR(test::Rms(full), std::sqrt(0.5), 0.02);
  struct Case {
    float volume, master, expectedPeak;
  };
  for (Case c : {Case{0.5f, 1.0f, 0.5f}, Case{1.0f, 0.25f, 0.25f}, Case{0.5f, 0.5f, 0.25f}, Case{0.0f, 1.0f, 0.0f}}) {
    world.SetVolume(source, c.volume);
    world.SetMasterVolume(c.master);
    world.Play(source);
    EXPECT_NEAR(test::Peak(MixFrames(world, 800, 1)), c.expectedPeak, 0.01)
        << "volume " << c.volume << " master " << c.master;
  }
}

TEST(MixerTest, PitchResamplesTheClip) {
  for (float pitch : {0.5f, 1.0f, 2.0f, 3.0f}) {
    AudioWorld world(kRate);
    SourceId source = world.CreateSource();
    world.SetClip(source, SineClip(10.0, 100.0));
    world.SetPitch(source, pitch);
    world.Play(source);
    std::vector<float> out = MixFrames(world, kRate, 1);
    EXPECT_NEAR(test::ZeroCrossingHz(out, 1, kRate, 0, kRate), 100.0 * pitch, 2.0) << "pitch " << pitch;
  }
  // A clip made at another rate than the mixer's plays at its own speed.
  AudioWorld world(2 * kRate);
  SourceId source = world.CreateSource();
  world.SetClip(source, SineClip(2.0, 100.0, kRate));
  world.Play(source);
  std::vector<float> out = MixFrames(world, 2 * kRate, 1);
  EXPECT_NEAR(test::ZeroCrossingHz(out, 1, 2 * kRate, 0, 2 * kRate), 100.0, 2.0);
}

TEST(MixerTest, ChannelsAreMappedBetweenMonoAndStereo) {
  struct Case {
    int clipChannels, outChannels;
    float left, right;  // clip values
    float wantLeft, wantRight;
  };
  for (Case c : {Case{1, 2, 0.6f, 0, 0.6f, 0.6f}, Case{2, 2, 0.8f, 0.2f, 0.8f, 0.2f},
                 Case{2, 1, 0.8f, 0.2f, 0.5f, 0}, Case{1, 1, 0.4f, 0, 0.4f, 0}}) {
    SCOPED_TRACE(testing::Message() << c.clipChannels << " -> " << c.outChannels);
    AudioWorld world(kRate);
    SourceId source = world.CreateSource();
    world.SetClip(source, ConstantClip(1.0, c.left, c.right, c.clipChannels));
    world.Play(source);
    std::vector<float> out = MixFrames(world, 100, c.outChannels);
    EXPECT_NEAR(out[50 * c.outChannels], c.wantLeft, 1e-5);
    if (c.outChannels == 2) {
      EXPECT_NEAR(out[50 * 2 + 1], c.wantRight, 1e-5);
    }
  }
}

TEST(MixerTest, SourcesSumAndTheSumIsClipped) {
  AudioWorld world(kRate);
  for (float value : {0.3f, 0.4f}) {
    SourceId source = world.CreateSource();
    world.SetClip(source, ConstantClip(1.0, value, value, 1));
    world.Play(source);
  }
  SourceId shots = world.CreateSource();
  world.PlayOneShot(shots, ConstantClip(1.0, 0.1f, 0.1f, 1), 1.0f);
  world.PlayOneShot(shots, ConstantClip(1.0, 0.1f, 0.1f, 1), 0.5f);
  EXPECT_NEAR(MixFrames(world, 10, 1)[5], 0.85f, 1e-5);
  SourceId loud = world.CreateSource();
  world.SetClip(loud, ConstantClip(1.0, 0.9f, 0.9f, 1));
  world.Play(loud);
  EXPECT_EQ(MixFrames(world, 10, 1)[5], 1.0f);
}

TEST(MixerTest, AClipPlayedOnceFallsSilentAtItsEnd) {
  AudioWorld world(kRate);
  SourceId source = world.CreateSource();
  world.SetClip(source, ConstantClip(0.1, 0.5f, 0.5f, 1));  // 800 frames
  world.Play(source);
  std::vector<float> out = MixFrames(world, 1600, 1);
  EXPECT_NEAR(test::Peak(out, 0, 790), 0.5f, 1e-5);
  EXPECT_EQ(test::Peak(out, 801, 1600), 0.0f);
  // Looped, it carries on.
  world.SetLoop(source, true);
  world.Play(source);
  out = MixFrames(world, 1600, 1);
  EXPECT_NEAR(test::Peak(out, 801, 1600), 0.5f, 1e-5);
}

TEST(MixerTest, MixedPlayheadAgreesWithTheLogicalClock) {
  AudioWorld world(kRate);
  SourceId source = world.CreateSource();
  world.SetClip(source, SineClip(2.0));
  world.SetLoop(source, true);
  world.Play(source);
  const double dt = 0.02;  // 160 frames at 8 kHz
  std::vector<float> block(160);
  for (int i = 0; i < 250; ++i) {  // 5 s: more than two loops
    world.Mix(block.data(), 160, 1);
    world.Advance(dt);
    ASSERT_NEAR(world.MixedTime(source), world.Time(source), 1.0 / kRate) << "step " << i;
  }
  // A device slightly ahead of the game keeps its own playhead (no jump in the sound)...
  world.Mix(block.data(), 80, 1);
  world.Advance(0.0);
  EXPECT_NEAR(world.MixedTime(source) - world.Time(source), 80.0 / kRate, 1e-6);
  // ...but when nothing pulls samples the clock runs away from it, and the mixer is put back on the
  // clock whenever they are further apart than a listener would accept.
  double before = world.MixedTime(source);
  bool snapped = false;
  for (int i = 0; i < 30; ++i) {
    world.Advance(dt);
    double apart = std::abs(world.MixedTime(source) - world.Time(source));
    ASSERT_LE(std::min(apart, 2.0 - apart), 0.1 + 1e-9) << "step " << i;
    snapped = snapped || world.MixedTime(source) != before;
  }
  EXPECT_TRUE(snapped);
  // A jump by SetTime is taken at once, and pausing holds the playhead.
  world.SetTime(source, 1.5);
  world.Pause(source);
  world.Advance(dt);
  world.Mix(block.data(), 160, 1);
  EXPECT_EQ(test::Peak(block), 0.0f);
  EXPECT_NEAR(world.MixedTime(source), 1.5, 1e-9);
  world.Stop(source);
  world.Advance(dt);
  EXPECT_EQ(world.MixedTime(source), -1.0);
}

// Runs the same script on a world and records what the game side would see each frame.
std::vector<double> Script(AudioWorld& world) {
  std::vector<double> seen;
  SourceId once = world.CreateSource(), looped = world.CreateSource();
  world.SetClip(once, SineClip(0.7));
  world.SetClip(looped, SineClip(0.3));
  world.SetLoop(looped, true);
  world.Play(once);
  world.Play(looped);
  for (int frame = 0; frame < 120; ++frame) {
    if (frame == 20) world.Pause(looped);
    if (frame == 50) world.UnPause(looped);
    if (frame == 60) world.SetMute(once, true);
    world.Advance(1.0 / 60.0);
    seen.push_back(world.IsPlaying(once) ? 1 : 0);
    seen.push_back(world.Time(once));
    seen.push_back(world.IsPlaying(looped) ? 1 : 0);
    seen.push_back(world.Time(looped));
  }
  return seen;
}

TEST(MixerTest, WithOrWithoutADeviceTheLogicalStateIsTheSame) {
  AudioWorld headless;
  std::vector<double> expected = Script(headless);

  // A driver that does not exist: no device, a reason, and silence.
  {
    AudioWorld world;
    AudioOutputSettings settings;
    settings.driver = "no-such-sound-driver";
    EXPECT_FALSE(world.OpenOutput(settings));
    EXPECT_FALSE(world.HasOutput());
    EXPECT_FALSE(world.OutputError().empty());
    EXPECT_EQ(Script(world), expected);
  }
  // SDL's dummy driver: a device that plays nowhere, fed from its own thread.
  {
    AudioWorld world;
    AudioOutputSettings settings;
    settings.driver = "dummy";
    bool opened = world.OpenOutput(settings);
    EXPECT_EQ(opened, world.HasOutput());
    if (opened) {
      std::vector<float> out(64, 1.0f);
      world.Mix(out.data(), 32, 2);  // the device owns the playhead: Mix stays out of its way
      EXPECT_EQ(test::Peak(out), 0.0f);
    } else {
      EXPECT_FALSE(world.OutputError().empty());
    }
    EXPECT_EQ(Script(world), expected);
    world.CloseOutput();
    EXPECT_FALSE(world.HasOutput());
  }
}

}  // namespace
}  // namespace shackle
