// The playing state of sources against the clock the game advances: once, loop, pause, stop, pitch,
// mute, one-shots and handles.
#include <gtest/gtest.h>

#include "AudioTestUtil.h"

namespace shackle {
namespace {

using test::SineClip;

constexpr double kFrame = 1.0 / 60.0;

// Advances in game frames until the source stops; returns the time it stopped, or -1 after `limit`.
double SecondsUntilStopped(AudioWorld& world, SourceId source, double limit = 30) {
  for (int frame = 1; frame * kFrame <= limit; ++frame) {
    world.Advance(kFrame);
    if (!world.IsPlaying(source)) return frame * kFrame;
  }
  return -1;
}

TEST(AudioWorldTest, PlayedOnceStopsAfterTheClipLengthDividedByPitch) {
  struct Case {
    double length;
    float pitch;
  };
  for (Case c : {Case{0.5, 1.0f}, Case{0.5, 2.0f}, Case{1.0, 0.5f}, Case{2.0, 1.5f}, Case{0.25, 1.0f}}) {
    SCOPED_TRACE(testing::Message() << "length " << c.length << " pitch " << c.pitch);
    AudioWorld world;
    SourceId source = world.CreateSource(42);
    world.SetClip(source, SineClip(c.length));
    world.SetPitch(source, c.pitch);
    world.Play(source);
    EXPECT_TRUE(world.IsPlaying(source));
    double expected = c.length / c.pitch;
    double stopped = SecondsUntilStopped(world, source);
    // It stops on the first frame whose clock reaches the end, not a frame early or late.
    EXPECT_GE(stopped, expected - 1e-9);
    EXPECT_LT(stopped, expected + kFrame - 1e-9);
    EXPECT_DOUBLE_EQ(world.Time(source), 0.0);
  }
}

TEST(AudioWorldTest, FinishingHandsOutOneEventWithTheUserValue) {
  AudioWorld world;
  SourceId source = world.CreateSource(0xfeedu);
  world.SetClip(source, SineClip(0.1));
  world.Play(source);
  int finished = 0;
  for (int i = 0; i < 30; ++i) {
    world.Advance(kFrame);
    for (const AudioEvent& event : world.Events()) {
      EXPECT_EQ(event.type, AudioEventType::Finished);
      EXPECT_EQ(event.source, source);
      EXPECT_EQ(event.userData, 0xfeedu);
      ++finished;
    }
  }
  EXPECT_EQ(finished, 1);
}

TEST(AudioWorldTest, LoopingSourceNeverStopsAndWrapsItsTime) {
  AudioWorld world;
  SourceId source = world.CreateSource();
  world.SetClip(source, SineClip(0.5));
  world.SetLoop(source, true);
  world.Play(source);
  for (int i = 0; i < 600; ++i) {
    world.Advance(kFrame);
    ASSERT_TRUE(world.IsPlaying(source)) << "frame " << i;
    ASSERT_GE(world.Time(source), 0.0);
    ASSERT_LT(world.Time(source), 0.5);
    EXPECT_TRUE(world.Events().empty());
  }
  // 600 frames = 10 s = 20 whole loops: back at the start.
  EXPECT_NEAR(world.Time(source), 0.0, 1e-6);
  world.Advance(0.2);
  EXPECT_NEAR(world.Time(source), 0.2, 1e-6);
  // Switching loop off lets it finish the current pass.
  world.SetLoop(source, false);
  EXPECT_NEAR(SecondsUntilStopped(world, source), 0.3, kFrame);
}

TEST(AudioWorldTest, PausedSourceKeepsItsPlaceAndResumesFromIt) {
  AudioWorld world;
  SourceId source = world.CreateSource();
  world.SetClip(source, SineClip(1.0));
  world.Play(source);
  world.Advance(0.25);
  world.Pause(source);
  EXPECT_FALSE(world.IsPlaying(source));
  EXPECT_TRUE(world.IsPaused(source));
  for (int i = 0; i < 300; ++i) world.Advance(kFrame);
  EXPECT_FALSE(world.IsPlaying(source));
  EXPECT_NEAR(world.Time(source), 0.25, 1e-9);
  world.UnPause(source);
  EXPECT_TRUE(world.IsPlaying(source));
  EXPECT_FALSE(world.IsPaused(source));
  world.Advance(0.5);
  EXPECT_NEAR(world.Time(source), 0.75, 1e-9);
  // The remaining quarter second, no more.
  EXPECT_NEAR(SecondsUntilStopped(world, source), 0.25, kFrame);
}

TEST(AudioWorldTest, StopEndsPlaybackAndRewindsAndPlayRestarts) {
  AudioWorld world;
  SourceId source = world.CreateSource();
  world.SetClip(source, SineClip(1.0));
  world.Play(source);
  world.Advance(0.4);
  world.Stop(source);
  EXPECT_FALSE(world.IsPlaying(source));
  EXPECT_EQ(world.Time(source), 0.0);
  world.Advance(0.5);
  EXPECT_FALSE(world.IsPlaying(source));
  EXPECT_EQ(world.Time(source), 0.0);
  // Stop also clears a pause, so a stopped source is plainly stopped.
  world.Play(source);
  world.Advance(0.3);
  world.Pause(source);
  world.Stop(source);
  EXPECT_FALSE(world.IsPaused(source));
  // Play while playing starts over from the beginning.
  world.Play(source);
  world.Advance(0.6);
  world.Play(source);
  EXPECT_EQ(world.Time(source), 0.0);
  EXPECT_NEAR(SecondsUntilStopped(world, source), 1.0, kFrame);
}

TEST(AudioWorldTest, ChangingPitchMidwayChangesTheTimeLeft) {
  AudioWorld world;
  SourceId source = world.CreateSource();
  world.SetClip(source, SineClip(1.0));
  world.Play(source);
  world.Advance(0.25);
  world.SetPitch(source, 3.0f);  // the 0.75 s left now take 0.25 s
  EXPECT_NEAR(SecondsUntilStopped(world, source), 0.25, kFrame);
  // Pitch 0 holds the sound where it is; negative and absurd pitches are clamped.
  world.Play(source);
  world.SetPitch(source, 0.0f);
  world.Advance(5.0);
  EXPECT_TRUE(world.IsPlaying(source));
  EXPECT_EQ(world.Time(source), 0.0);
  world.SetPitch(source, -2.0f);
  EXPECT_EQ(world.Pitch(source), 0.0f);
  world.SetPitch(source, 100.0f);
  EXPECT_EQ(world.Pitch(source), 8.0f);
}

TEST(AudioWorldTest, MuteKeepsTimeButSilences) {
  AudioWorld world(8000);
  ClipRef clip = SineClip(1.0);
  SourceId muted = world.CreateSource();
  SourceId audible = world.CreateSource();
  for (SourceId s : {muted, audible}) {
    world.SetClip(s, clip);
    world.Play(s);
  }
  world.SetMute(muted, true);
  world.Stop(audible);
  std::vector<float> buffer(800);
  for (int i = 0; i < 6; ++i) {
    world.Mix(buffer.data(), 800, 1);  // 0.1 s
    EXPECT_EQ(test::Peak(buffer), 0.0f) << "block " << i;
    world.Advance(0.1);
  }
  EXPECT_TRUE(world.IsPlaying(muted));
  EXPECT_NEAR(world.Time(muted), 0.6, 1e-9);
  world.SetMute(muted, false);
  world.Mix(buffer.data(), 800, 1);
  EXPECT_GT(test::Rms(buffer), 0.5);
  // A muted source still finishes on time.
  world.SetMute(muted, true);
  EXPECT_NEAR(SecondsUntilStopped(world, muted), 0.4, kFrame);
}

TEST(AudioWorldTest, OneShotsOverlapAndKeepTheSourcePlayingUntilTheLastEnds) {
  AudioWorld world;
  SourceId source = world.CreateSource();
  world.PlayOneShot(source, SineClip(0.5));
  world.Advance(0.25);
  world.PlayOneShot(source, SineClip(0.5));  // ends at 0.75
  EXPECT_TRUE(world.IsPlaying(source));
  EXPECT_EQ(world.Time(source), 0.0);  // one-shots do not move the source's own time
  EXPECT_NEAR(SecondsUntilStopped(world, source), 0.5, kFrame);
  // They follow the source's pitch and pause, and Stop ends them.
  world.SetPitch(source, 2.0f);
  world.PlayOneShot(source, SineClip(1.0));
  EXPECT_NEAR(SecondsUntilStopped(world, source), 0.5, kFrame);
  world.PlayOneShot(source, SineClip(1.0));
  world.Pause(source);
  world.Advance(3.0);
  world.UnPause(source);
  EXPECT_TRUE(world.IsPlaying(source));
  world.Stop(source);
  EXPECT_FALSE(world.IsPlaying(source));
  // A missing clip plays nothing.
  world.PlayOneShot(source, nullptr);
  EXPECT_FALSE(world.IsPlaying(source));
}

TEST(AudioWorldTest, PlayWithoutAClipAndChangingTheClipLeaveTheSourceStopped) {
  AudioWorld world;
  SourceId source = world.CreateSource();
  world.Play(source);
  EXPECT_FALSE(world.IsPlaying(source));
  world.SetClip(source, SineClip(1.0));
  world.Play(source);
  world.Advance(0.2);
  world.SetClip(source, SineClip(2.0));
  EXPECT_FALSE(world.IsPlaying(source));
  EXPECT_EQ(world.Time(source), 0.0);
  world.SetTime(source, 1.5);
  world.Play(source);  // Play starts from the beginning, as after any stop
  EXPECT_NEAR(SecondsUntilStopped(world, source), 2.0, kFrame);
}

TEST(AudioWorldTest, StaleAndEmptyHandlesAreDetectedAndIgnored) {
  AudioWorld world;
  SourceId first = world.CreateSource(1);
  world.SetClip(first, SineClip(1.0));
  world.Play(first);
  world.DestroySource(first);
  EXPECT_FALSE(world.IsValid(first));
  EXPECT_EQ(world.SourceCount(), 0u);
  SourceId second = world.CreateSource(2);  // reuses the slot under a new generation
  EXPECT_NE(first, second);
  EXPECT_TRUE(world.IsValid(second));
  // Calls through the stale handle reach nothing.
  world.SetClip(first, SineClip(1.0));
  world.Play(first);
  world.SetVolume(first, 0.1f);
  EXPECT_FALSE(world.IsPlaying(first));
  EXPECT_FALSE(world.IsPlaying(second));
  EXPECT_EQ(world.Clip(second), nullptr);
  EXPECT_EQ(world.Volume(second), 1.0f);
  EXPECT_EQ(world.UserData(second), 2u);
  EXPECT_EQ(world.UserData(first), 0u);
  world.DestroySource(first);  // a second destroy of a stale handle is harmless
  EXPECT_EQ(world.SourceCount(), 1u);
  SourceId none;
  EXPECT_FALSE(none);
  EXPECT_FALSE(world.IsValid(none));
  world.Play(none);
  EXPECT_FALSE(world.IsPlaying(none));
  EXPECT_FALSE(world.IsValid(SourceId{0, 0xffffffffu}));
  EXPECT_FALSE(world.IsValid(SourceId{98, 1}));
}

TEST(AudioWorldTest, SettersClampAndReadBack) {
  AudioWorld world;
  SourceId source = world.CreateSource();
  world.SetVolume(source, 1.5f);
  EXPECT_EQ(world.Volume(source), 1.0f);
  world.SetVolume(source, -1.0f);
  EXPECT_EQ(world.Volume(source), 0.0f);
  world.SetLoop(source, true);
  world.SetMute(source, true);
  EXPECT_TRUE(world.Loop(source));
  EXPECT_TRUE(world.Mute(source));
  world.SetClip(source, SineClip(1.0));
  world.SetTime(source, 5.0);
  EXPECT_DOUBLE_EQ(world.Time(source), 1.0);
  world.SetTime(source, 0.5);
  EXPECT_DOUBLE_EQ(world.Time(source), 0.5);
}

}  // namespace
}  // namespace shackle
