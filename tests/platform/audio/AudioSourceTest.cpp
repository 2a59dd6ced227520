// The AudioSource component on the engine clock: once, looping, pause, resume and stop; the unscaled
// clock; "play once unless already playing"; a clip's length as the delay of a call; the source made
// as its object comes on; hiding, copies and release with the object.
#include <gtest/gtest.h>

#include <vector>

#include "AudioSceneFixture.h"

namespace shackle {
namespace {

using test::AudioScene;
using test::FramesToEnd;
using test::kBeepLength;
using test::kToneLength;

TEST_F(AudioScene, PlayedOnceStopsInTheFrameItsClipEndsAtItsPitch) {
  struct Case {
    const char* clip;
    double length;
    float pitch;
  };
  const Case cases[] = {
      {"Audio/Beep", kBeepLength, 1.0f},   // ends inside frame 31
      {"Audio/Beep", kBeepLength, 2.0f},   // twice as fast: frame 16
      {"Audio/Beep", kBeepLength, 0.5f},   // half as fast: frame 62
      {"Audio/Tone2s", kToneLength, 1.0f},  // ends exactly on frame 120
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.clip) + " at pitch " + std::to_string(c.pitch));
    AudioSource& source = NewSource("Source", c.clip);
    source.Pitch = c.pitch;
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    int frames = FramesToEnd(c.length, c.pitch);
    Run(frames - 1);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), (frames - 1) * double(test::kFrame) * c.pitch, 1e-4);
    Run(1);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.Time(), 0.0);
    engine.Destroy(&source.Object());
  }
}

TEST_F(AudioScene, LoopingSourceNeverStopsAndItsTimeWrapsInsideTheClip) {
  AudioSource& source = NewSource("Rotor");
  source.Loop = true;
  source.Play();
  Run(300);  // 5 s: nine passes of 0.51 s and 0.41 s into the tenth
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.Time(), 5.0 - 9 * kBeepLength, 1e-3);
  EXPECT_TRUE(audio.Finished().empty());
}

TEST_F(AudioScene, PausedSourceKeepsItsPlaceAndFinishesTheRestAfterUnPause) {
  AudioSource& source = NewSource("Source");
  source.Play();
  Run(10);
  source.Pause();
  double heldAt = source.Time();
  Run(120);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(source.IsPaused());
  EXPECT_DOUBLE_EQ(source.Time(), heldAt);

  source.UnPause();
  EXPECT_TRUE(source.IsPlaying());
  int rest = FramesToEnd(kBeepLength) - 10;
  Run(rest - 1);
  EXPECT_TRUE(source.IsPlaying());
  Run(1);
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioScene, StopEndsClipAndOneShotsAtOnceAndRewinds) {
  AudioSource& source = NewSource("Source");
  source.Play();
  source.PlayOneShot(LoadClip(engine, "Audio/Tone2s"));
  Run(5);
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.Time(), 0.0);
  Run(60);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_LT(MixedRms(), 1e-6);
}

TEST_F(AudioScene, SourcesFollowTheUnscaledClockWhateverTheTimeScale) {
  for (float scale : {0.0f, 0.25f, 1.0f}) {
    SCOPED_TRACE("time scale " + std::to_string(scale));
    engine.SetTimeScale(scale);
    AudioSource& source = NewSource("Source");
    source.Play();
    Run(FramesToEnd(kBeepLength) - 1);
    EXPECT_TRUE(source.IsPlaying());
    Run(1);
    EXPECT_FALSE(source.IsPlaying());
    engine.Destroy(&source.Object());
  }
}

// The level hub's siren: each frame, play the siren clip once unless the source is already playing.
class SirenHub : public Component {
 public:
  AudioClipRef ClipSiren;
  AudioSource* AS = nullptr;
  std::vector<uint64_t> playFrames;

  void OnCreate() override { AS = Object().GetComponent<AudioSource>(); }
  void OnFrame() override { PlaySirenUnlessPlaying(); }
  void PlaySirenUnlessPlaying() {
    if (AS->IsPlaying()) return;
    AS->PlayOneShot(ClipSiren);
    playFrames.push_back(GetEngine().Time().frameCount);
  }
};

TEST_F(AudioScene, SirenPlayedUnlessPlayingRepeatsBackToBackWithoutOverlapping) {
  SceneObject& hub = engine.CreateObject("Hub");
  hub.AddComponent<AudioSource>();
  SirenHub& siren = hub.AddComponent<SirenHub>();
  siren.ClipSiren = LoadClip(engine, "Audio/Beep");

  // Asked twice before a frame: the second ask finds it playing.
  siren.PlaySirenUnlessPlaying();
  siren.PlaySirenUnlessPlaying();
  EXPECT_EQ(siren.playFrames.size(), 1u);

  Run(200);
  ASSERT_GE(siren.playFrames.size(), 6u);
  // Each siren is asked for again in the very frame the previous one has ended.
  for (size_t i = 1; i < siren.playFrames.size(); ++i)
    EXPECT_EQ(siren.playFrames[i] - siren.playFrames[i - 1], uint64_t(FramesToEnd(kBeepLength))) << "play " << i;
}

// The helicopter's lock-on: the tone plays and the rocket leaves after the tone's length.
class LockOn : public Component {
 public:
  AudioClipRef ClipHoming;
  bool AsOwnClip = false;
  AudioSource* AS = nullptr;
  uint64_t lockFrame = 0, shotFrame = 0, lastPlayingFrame = 0;
  bool playingAtShot = true;
  bool finishedAtShot = false;

  void OnCreate() override { AS = Object().GetComponent<AudioSource>(); }
  void OnFrame() override {
    if (GetEngine().Time().frameCount != 3) return;
    lockFrame = GetEngine().Time().frameCount;
    if (AsOwnClip) {
      AS->Clip = ClipHoming;
      AS->Play();
    } else {
      AS->PlayOneShot(ClipHoming);
    }
    Invoke("ShotRocket", ClipHoming.Length());
  }
  void OnLateFrame() override {
    if (AS->IsPlaying()) lastPlayingFrame = GetEngine().Time().frameCount;
  }
  void ShotRocket() {
    shotFrame = GetEngine().Time().frameCount;
    playingAtShot = AS->IsPlaying();
    for (const Ref<AudioSource>& done : GetEngine().Service<AudioService>().Finished())
      if (done.Get() == AS) finishedAtShot = true;
  }
  static void Describe(ClassBuilder<LockOn>& c) { SHACKLE_OPERATION(c, ShotRocket); }
};

TEST_F(AudioScene, CallDelayedByTheClipLengthFiresInTheFrameTheClipEnds) {
  struct Case {
    const char* clip;
    double length;
    bool ownClip;
  };
  const Case cases[] = {
      {"Audio/Beep", kBeepLength, false},
      {"Audio/Tone2s", kToneLength, false},
      {"Audio/Beep", kBeepLength, true},
      {"Audio/Tone2s", kToneLength, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.clip) + (c.ownClip ? " as the own clip" : " as a one-shot"));
    Engine scene;
    scene.Service<AudioService>().SetClipFolder(test::FixturePath("audio"));
    SceneObject& heli = scene.CreateObject("Helicopter");
    heli.AddComponent<AudioSource>();
    LockOn& lock = heli.AddComponent<LockOn>();
    lock.ClipHoming = LoadClip(scene, c.clip);
    lock.AsOwnClip = c.ownClip;
    for (int i = 0; i < 200; ++i) scene.Frame(test::kFrame);

    ASSERT_EQ(lock.lockFrame, 3u);
    EXPECT_EQ(lock.shotFrame, lock.lockFrame + FramesToEnd(c.length));
    EXPECT_FALSE(lock.playingAtShot);
    EXPECT_EQ(lock.lastPlayingFrame + 1, lock.shotFrame);
    EXPECT_EQ(lock.finishedAtShot, c.ownClip);  // Finished tells of own clips only
  }
}

TEST_F(AudioScene, HiddenSourceStopsStaysSilentAndPlaysOnCreateWhenShownAgain) {
  AudioSource& source = NewSource("Siren lights");
  source.Loop = true;
  source.PlayOnCreate = true;
  source.Play();
  Run(3);
  ASSERT_TRUE(source.IsPlaying());

  source.Object().SetActive(false);
  EXPECT_FALSE(source.IsPlaying());
  source.Play();
  source.PlayOneShot(source.Clip);
  EXPECT_FALSE(source.IsPlaying());
  Run(3);
  EXPECT_FALSE(source.IsPlaying());

  source.Object().SetActive(true);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(source.Time(), 0.0);
}

// The server source is made as the object comes on, not at its first sound, which may come in play (a
// door opening), where nothing should allocate; an object made switched off gets its source when shown.
TEST_F(AudioScene, SourceIsMadeWhenItsObjectComesOnBeforeItsFirstSound) {
  AudioSource& on = NewSource("Door");
  EXPECT_TRUE(on.Handle());
  EXPECT_FALSE(on.IsPlaying()) << "made silent";

  SceneObject& off = engine.CreateObject("Siren");
  off.SetActive(false);
  AudioSource& later = off.AddComponent<AudioSource>();
  later.Clip = LoadClip(engine, "Audio/Beep");
  EXPECT_FALSE(later.Handle()) << "a switched-off object has no source yet";
  EXPECT_EQ(audio.World().SourceCount(), 1u);
  off.SetActive(true);
  EXPECT_TRUE(later.Handle());
  EXPECT_NE(later.Handle(), on.Handle());
  EXPECT_EQ(audio.World().SourceCount(), 2u);

  SourceId made = on.Handle();
  on.PlayOneShot(on.Clip);
  EXPECT_EQ(on.Handle(), made) << "the first sound plays on the source made before it";
  EXPECT_TRUE(on.IsPlaying());
}

TEST_F(AudioScene, SourceIsReleasedWithItsObjectAndCopiesHaveTheirOwn) {
  SceneObject& prototype = engine.CreatePrototype("Police");
  AudioSource& templateSource = prototype.AddComponent<AudioSource>();
  templateSource.Clip = LoadClip(engine, "Audio/Beep");
  templateSource.Loop = true;
  templateSource.PlayOnCreate = true;

  SceneObject& first = engine.Instantiate(prototype);
  SceneObject& second = engine.Instantiate(first);  // a copy of a live, sounding object
  AudioSource* a = first.GetComponent<AudioSource>();
  AudioSource* b = second.GetComponent<AudioSource>();
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(templateSource.Handle());  // a template never sounds
  EXPECT_NE(a->Handle(), b->Handle());
  EXPECT_EQ(audio.World().SourceCount(), 2u);

  SourceId released = a->Handle();
  engine.Destroy(&first);
  Run(1);
  EXPECT_FALSE(audio.World().IsValid(released));
  EXPECT_EQ(audio.World().SourceCount(), 1u);
  EXPECT_EQ(audio.SourceCount(), 1u);
  EXPECT_TRUE(b->IsPlaying());

  b->Object().RemoveComponent(*b);
  Run(1);
  EXPECT_EQ(audio.World().SourceCount(), 0u);
  EXPECT_EQ(audio.SourceCount(), 0u);
}

// Mutes its own source from its late work, after every frame's catch-up.
class LateMuter : public Component {
 public:
  void OnLateFrame() override {
    if (GetEngine().Time().frameCount == 5) Object().GetComponent<AudioSource>()->Mute = true;
  }
};

TEST_F(AudioScene, ChangesMadeLateInAFrameReachTheMixerInThatFrame) {
  AudioSource& source = NewSource("Source", "Audio/Tone2s");
  source.Play();
  source.Object().AddComponent<LateMuter>();
  Run(4);
  EXPECT_GT(MixedRms(), 0.05);
  Run(1);
  EXPECT_LT(MixedRms(), 1e-6);
}

}  // namespace
}  // namespace shackle
