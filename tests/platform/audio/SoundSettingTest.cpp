// The sound setting as every sounding object applies it each frame, and the master mute: muting keeps
// sources playing and keeping time while the mixer goes silent.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "AudioSceneFixture.h"
#include "platform/store/SavedProgress.h"

namespace shackle {
namespace {

using test::AudioScene;

// What a level object does with its own source at the top of its per-frame step.
class FollowsSound : public Component {
 public:
  int DefaultSound = 0;
  void OnFrame() override { FollowSoundSetting(*Object().GetComponent<AudioSource>(), DefaultSound); }
};

class SoundSetting : public AudioScene {
 protected:
  AudioSource& NewFollower(int defaultSound) {
    AudioSource& source = NewSource("Prisoner");
    source.Loop = true;
    source.Play();
    source.Object().AddComponent<FollowsSound>().DefaultSound = defaultSound;
    return source;
  }
};

TEST_F(SoundSetting, SavedSoundMutesOnZeroUnmutesOnOneAndAbsentReadsTheDefault) {
  struct Case {
    std::optional<int> saved;  // none: the key is absent
    int defaultSound;
    bool startMuted;
    bool expectMuted;
  };
  const Case cases[] = {
      {std::nullopt, 0, false, true},  // a level object before the first launch wrote the key
      {std::nullopt, 1, true, false},  // the audio manager's reading
      {0, 1, false, true},             // a saved value beats the default
      {1, 0, true, false},
      {2, 0, true, true},              // neither 0 nor 1: left as it was
      {2, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("saved " + (c.saved ? std::to_string(*c.saved) : std::string("absent")) + ", default " +
                 std::to_string(c.defaultSound) + (c.startMuted ? ", muted" : ", unmuted"));
    if (c.saved)
      Saved(engine).SetInt("Sound", *c.saved);
    else
      Saved(engine).DeleteKey("Sound");
    AudioSource& source = NewFollower(c.defaultSound);
    source.Mute = c.startMuted;
    Run(1);
    EXPECT_EQ(source.Mute, c.expectMuted);
    EXPECT_EQ(audio.World().Mute(source.Handle()), c.expectMuted);  // and the server was told
    engine.Destroy(&source.Object());
    Run(1);
  }
}

TEST_F(SoundSetting, FlippingTheSettingSilencesAndRestoresWithinAFrameWhileTimeRunsOn) {
  Saved(engine).SetInt("Sound", 1);
  AudioSource& source = NewFollower(0);
  Run(2);
  EXPECT_GT(MixedRms(), 0.05);

  Saved(engine).SetInt("Sound", 0);
  double before = source.Time();
  Run(1);
  EXPECT_TRUE(source.Mute);
  EXPECT_LT(MixedRms(), 1e-6);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.Time(), before + test::kFrame, 1e-4);

  Saved(engine).SetInt("Sound", 1);
  Run(1);
  EXPECT_FALSE(source.Mute);
  EXPECT_GT(MixedRms(), 0.05);
}

TEST_F(AudioScene, MasterMuteSilencesEverySourceWithoutStoppingAny) {
  AudioSource& music = NewSource("Music", "Audio/Tone2s");
  AudioSource& effect = NewSource("Effect");
  music.Loop = effect.Loop = true;
  music.Play();
  effect.Play();
  Run(1);
  double loud = MixedRms();
  EXPECT_GT(loud, 0.05);

  audio.SetMasterMute(true);
  Run(1);
  EXPECT_LT(MixedRms(), 1e-6);
  EXPECT_TRUE(music.IsPlaying());
  EXPECT_TRUE(effect.IsPlaying());
  EXPECT_FALSE(music.Mute);

  audio.SetMasterMute(false);
  Run(1);
  EXPECT_GT(MixedRms(), 0.05);
}

}  // namespace
}  // namespace shackle
