// The music service: a pool of audio sources on the manager's own object, clips by name from "Audio/"
// (cached, misses too), the player's sound setting (saved "Sound", default 1) and pausing on lost focus.
// Level sound effects do not come here: each object plays its own. Run-long; template
// "services/TQAudioManager".
//
//   if (auto* audio = TQAudioManager::Instance(GetEngine())) audio->PlayMusic("bgm", 0.5f, 1, true, false, 0);
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"

namespace shackle {

class TQAudioManager : public Component {
 public:
  enum class SourceType { Music = 0, SFX = 1 };
  // How often a handed-out source is checked for having stopped.
  static constexpr double kReturnCheckSeconds = 0.5;

  int InitialPoolSize = 4;
  std::string audioPath = "Audio/";
  std::vector<AudioSource*> audioSourcePool;   // free sources
  std::vector<AudioSource*> playingSources;    // handed out for one-shot playback
  std::vector<AudioSource*> loopingSources;    // handed out for looped playback
  std::vector<AudioSource*> pausedStateList;   // paused by PauseAllAudio
  bool isBusyStoppingAudioSources = false;
  bool isPlayingMusic = false;
  std::map<std::string, AudioClipRef> soundCache;  // misses are kept as a null clip
  bool openSound = true;

  // The first manager of this engine; null when none exists.
  static TQAudioManager* Instance(Engine& engine);

  // The game's music: PlayMusic("bgm", 0.5, 1, true, false, 0).
  void PlayBgm();
  // Sound on or off: the music stops or starts, and the engine's master mute follows at once.
  void SetSound(bool open);
  AudioSource* PlayMusic(const std::string& clipName, float volume, float pitch, bool isLoop, bool isFadeIn,
                         float delay);
  AudioSource* PlayAudioClip(const AudioClipRef& clip, float volume, float pitch, bool isLoop, bool isFadeIn,
                             float delay);
  AudioSource* PlayAudioClip(const std::string& clipName, float volume, float pitch, bool isLoop,
                             bool isFadeIn, float delay);
  void PlayAudioSource(AudioSource* s);
  AudioSource* GetNewAudioSourceWithClip(const std::string& clipName, bool isLoop);
  void StopAudioSource(AudioSource* s, float fadeDuration);
  void StopAllAudio(std::function<void()> callback);
  void PauseAllAudio();
  void ResumeAllAudio();
  bool GetPauseStateOf(AudioSource* s) const;
  void FadeOutSourceAndStop(AudioSource* s, float fadeDuration);
  // The first free source; when every source is handed out the pool grows by one, so a request is
  // never refused.
  AudioSource* GetSource(SourceType type, bool isLoop);
  void ReturnSourceToPool(AudioSource* s);
  // The clip at audioPath + name, from the cache when it was looked up before.
  AudioClipRef FindClip(const std::string& clipName);
  // How many lookups reached the resources (cache misses); a name is looked up there once.
  int ResourceLoads() const { return resourceLoads_; }

  void OnCreate() override;
  void OnDestroy() override;

  static void Describe(ClassBuilder<TQAudioManager>& c) {
    SHACKLE_FIELD(c, InitialPoolSize);
    SHACKLE_FIELD(c, audioPath);
    SHACKLE_OPERATION(c, SetSound);
    SHACKLE_OPERATION(c, PlayBgm);
    SHACKLE_OPERATION(c, PauseAllAudio);
    SHACKLE_OPERATION(c, ResumeAllAudio);
  }

 private:
  AudioSource* AddPooledSource();
  Routine PlayAndReturn(Ref<AudioSource> s, float delay);
  Routine FinishStopAll(std::function<void()> callback);
  int resourceLoads_ = 0;
  bool first_ = false;
};

}  // namespace shackle
