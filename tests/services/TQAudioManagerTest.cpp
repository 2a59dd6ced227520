// The music service: the sound switch, music that starts once, the pool's cycle (a paused source never
// goes back), the clip cache remembering misses, and pausing on lost focus through the channel glue.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "services/TQAudioManager.h"
#include "services/TQManager.h"
#include "ServicesFixture.h"

namespace shackle::servicestest {
namespace {

// Drives the manager directly and watches its sources move between the free pool and the playing
// and looping lists. A play call returns the source it took, or null when nothing was started, and
// the tests follow that pointer through stops, pauses and returns to the pool. Stopping takes
// effect within the call, but going back to the pool needs frames to run. Manager() creates the
// object on first use, so Boot, and any saved setting the manager must see, come before it.
class TQAudioManagerTest : public ServicesTest {
 protected:
  TQAudioManager& Manager() {
    if (!audio_) audio_ = &SpawnWith<TQAudioManager>("services/TQAudioManager");
    return *audio_;
  }
  // Compares addresses, so it tells whether this very source is in the list, not one playing the
  // same clip.
  static bool In(const std::vector<AudioSource*>& list, AudioSource* s) {
    return std::find(list.begin(), list.end(), s) != list.end();
  }
  TQAudioManager* audio_ = nullptr;
};

TEST_F(TQAudioManagerTest, SoundOffStopsTheMusicAndOnStartsBgmAgain) {
  Boot();
  TQAudioManager& audio = Manager();
  EXPECT_EQ(audio.audioSourcePool.size(), 4u);
  AudioSource* music = audio.PlayMusic("bgm", 0.5f, 1, true, false, 0);
  ASSERT_NE(music, nullptr);
  RunFor(0.2);
  EXPECT_TRUE(music->IsPlaying());

  audio.SetSound(false);
  EXPECT_FALSE(audio.isPlayingMusic);
  EXPECT_FALSE(music->IsPlaying());
  EXPECT_EQ(audio.PlayMusic("bgm", 0.5f, 1, true, false, 0), nullptr);  // sound is off
  // The wait is a little longer than the half second the return may take; right after SetSound the
  // source need not be in the pool yet.
  RunFor(0.6);
  EXPECT_TRUE(In(audio.audioSourcePool, music));  // back in the pool within half a second

  audio.SetSound(true);
  ASSERT_EQ(audio.loopingSources.size(), 1u);
  // SetSound returns no source, so the music it started is picked up from the looping list.
  AudioSource* again = audio.loopingSources.front();
  RunFor(kFrame);
  EXPECT_TRUE(again->IsPlaying());
  EXPECT_TRUE(again->Loop);
  EXPECT_FLOAT_EQ(again->Volume, 0.5f);
  EXPECT_EQ(again->Clip.Path(), "Audio/bgm");
}

TEST_F(TQAudioManagerTest, SoundSettingIsReadAtCreationWithDefaultOn) {
  // -1 stands for a player who has never touched the switch: the key is left unset and sound must
  // come out on.
  for (int saved : {-1, 0, 1}) {
    SCOPED_TRACE(saved);
    Boot();
    if (saved >= 0) Store().SetInt("Sound", saved);
    // TearDown destroys the engine but leaves this pointer set. Without the reset, Manager() would
    // return the component of the previous round.
    audio_ = nullptr;
    TQAudioManager& audio = Manager();
    EXPECT_EQ(audio.openSound, saved != 0);
    EXPECT_EQ(audio.PlayMusic("bgm", 0.5f, 1, true, false, 0) != nullptr, saved != 0);
    // Ends the round here so that the next Boot starts with a fresh store. The framework's own
    // TearDown afterwards finds the pointers already empty.
    TearDown();
  }
}

TEST_F(TQAudioManagerTest, MusicAlreadyPlayingIsNotStartedTwice) {
  Boot();
  TQAudioManager& audio = Manager();
  ASSERT_NE(audio.PlayMusic("bgm", 0.5f, 1, true, false, 0), nullptr);
  EXPECT_EQ(audio.PlayMusic("bgm", 0.5f, 1, true, false, 0), nullptr);
  audio.SetSound(true);  // on, with music playing: nothing new
  EXPECT_EQ(audio.loopingSources.size(), 1u);
}

TEST_F(TQAudioManagerTest, APausedSourceStaysOutOfThePoolUntilResumed) {
  Boot();
  TQAudioManager& audio = Manager();
  AudioSource* clip = audio.PlayAudioClip("Clip_UI", 1, 1, false, false, 0);
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(In(audio.playingSources, clip));
  audio.PauseAllAudio();
  audio.PauseAllAudio();  // a second loss of focus adds nothing
  EXPECT_TRUE(audio.GetPauseStateOf(clip));
  RunFor(3.0);
  EXPECT_FALSE(In(audio.audioSourcePool, clip));
  // One resume undoes both pauses: pausing is a state, not a count.
  audio.ResumeAllAudio();
  EXPECT_FALSE(audio.GetPauseStateOf(clip));
  // The length is read before the frames run, while the source still holds its clip. The extra 1.1
  // seconds leave time for the finished source to be collected.
  RunFor(clip->Clip.Length() + 1.1);
  EXPECT_TRUE(In(audio.audioSourcePool, clip));
  EXPECT_FALSE(In(audio.playingSources, clip));
  EXPECT_FALSE(clip->Clip);  // cleared on the way back
}

TEST_F(TQAudioManagerTest, AMissingClipIsRememberedAndNotLookedUpAgain) {
  Boot();
  TQAudioManager& audio = Manager();
  EXPECT_EQ(audio.PlayAudioClip("no such clip", 1, 1, false, false, 0), nullptr);
  EXPECT_EQ(audio.PlayMusic("no such clip", 1, 1, false, false, 0), nullptr);
  EXPECT_FALSE(audio.isPlayingMusic);
  // Checked before the lookup below, because operator[] would itself add an empty entry and hide a
  // miss that was never stored.
  ASSERT_EQ(audio.soundCache.count("no such clip"), 1u);
  EXPECT_FALSE(audio.soundCache["no such clip"]);
  EXPECT_EQ(audio.ResourceLoads(), 1);
  audio.FindClip("bgm");
  audio.FindClip("bgm");
  // The missing clip cost one load over two plays, and bgm costs one over two lookups, so the
  // total is 2.
  EXPECT_EQ(audio.ResourceLoads(), 2);
}

TEST_F(TQAudioManagerTest, AnEmptyPoolGrowsAndADelayedClipStartsLate) {
  Boot();
  TQAudioManager& audio = Manager();
  std::vector<AudioSource*> taken;
  // Five plays against a pool of four: the fifth needs a new source. No frame runs in between, so
  // none can come back to be reused.
  for (int i = 0; i < 5; ++i) taken.push_back(audio.PlayAudioClip("Clip_UI", 1, 1, false, false, 0));
  EXPECT_TRUE(audio.audioSourcePool.empty());
  EXPECT_EQ(audio.playingSources.size(), 5u);
  // A set drops repeated pointers, so a size of 5 proves that no source was handed out twice.
  EXPECT_EQ(std::set<AudioSource*>(taken.begin(), taken.end()).size(), 5u);

  AudioSource* late = audio.PlayAudioClip("bgm", 0.3f, 1, true, false, 1.0f);
  RunFor(0.5);
  EXPECT_FALSE(late->IsPlaying());
  // 0.5 + 0.6 seconds is 1.1, just past the delay of 1.0.
  RunFor(0.6);
  EXPECT_TRUE(late->IsPlaying());
}

TEST_F(TQAudioManagerTest, StopAllCallsBackAndAStopDuringItOnlyCallsBack) {
  Boot();
  TQAudioManager& audio = Manager();
  AudioSource* music = audio.PlayMusic("bgm", 0.5f, 1, true, false, 0);
  int called = 0;
  audio.StopAllAudio([&] { ++called; });
  EXPECT_EQ(called, 1);
  EXPECT_FALSE(music->IsPlaying());
  EXPECT_FLOAT_EQ(music->Volume, 0.0f);
  EXPECT_FALSE(audio.isBusyStoppingAudioSources);
  // StopAudioSource touches only sources this manager handed out.
  AudioSource& stranger = engine_->CreateObject("Stranger").AddComponent<AudioSource>();
  stranger.Volume = 0.8f;
  // Stopping took the music's volume to 0 above, so an unchanged 0.8 shows that this source was
  // ignored.
  audio.StopAudioSource(&stranger, 1);
  EXPECT_FLOAT_EQ(stranger.Volume, 0.8f);
}

TEST_F(TQAudioManagerTest, LosingFocusPausesTheMusicAndRegainingItResumes) {
  Boot();
  TQAudioManager& audio = Manager();
  SpawnWith<TQManager>("services/TQManager");
  AudioSource* music = audio.PlayMusic("bgm", 0.5f, 1, true, false, 0);
  RunFor(0.1);
  Input& input = engine_->Service<Input>();
  input.SetFocus(false);
  // The focus change is acted on during a frame, so one must pass before the state is checked.
  RunFor(kFrame);
  EXPECT_TRUE(audio.GetPauseStateOf(music));
  EXPECT_FALSE(music->IsPlaying());
  input.SetFocus(true);
  RunFor(kFrame);
  EXPECT_FALSE(audio.GetPauseStateOf(music));
  EXPECT_TRUE(music->IsPlaying());
}

}  // namespace
}  // namespace shackle::servicestest
