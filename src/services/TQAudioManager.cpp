// The music service: its pool of sources, clip cache, sound switch and pause on lost focus.
#include "services/TQAudioManager.h"

#include <algorithm>

#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"
#include "services/ServiceInstances.h"

namespace shackle {
namespace {

// Plays clips on a pool of audio sources that live on this component's own object. A play request
// finds the clip in the cache or loads it, moves a source from the pool to the playing or looping
// list, and starts a routine that hands the source back once it has stopped. Stopping and pausing
// work on those two lists, so a source must be listed there to be reached. The sound switch gates
// new playback and drives the engine's master mute.
bool Contains(const std::vector<AudioSource*>& list, const AudioSource* s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// Removes the first occurrence; false when there was none.
bool Remove(std::vector<AudioSource*>& list, const AudioSource* s) {
  auto it = std::find(list.begin(), list.end(), s);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

TQAudioManager* TQAudioManager::Instance(Engine& engine) { return engine.Service<ServiceInstances>().audio.Get(); }

void TQAudioManager::OnCreate() {
  Engine& engine = GetEngine();
  // A duplicate returns before it builds a pool or touches the master mute, which belongs to the
  // whole engine.
  if (!KeepRunLong(engine, Object())) return;
  first_ = ClaimFirst(engine.Service<ServiceInstances>().audio, this);
  for (int i = 0; i < InitialPoolSize; ++i) audioSourcePool.push_back(AddPooledSource());
  openSound = Saved(engine).GetInt("Sound", 1) == 1;
  // A player who switched sound off hears nothing from the first frame, not one frame per object later.
  engine.Service<AudioService>().SetMasterMute(!openSound);
}

void TQAudioManager::OnDestroy() {
  // The sources go with the object; nothing may point at them afterwards.
  audioSourcePool.clear();
  playingSources.clear();
  loopingSources.clear();
  pausedStateList.clear();
}

AudioSource* TQAudioManager::AddPooledSource() { return &Object().AddComponent<AudioSource>(); }

AudioClipRef TQAudioManager::FindClip(const std::string& clipName) {
  auto it = soundCache.find(clipName);
  // The test is for the key, not for a usable clip, so a name that failed to load is answered with
  // its cached null clip and not loaded again.
  if (it != soundCache.end()) return it->second;
  ++resourceLoads_;
  AudioClipRef clip = LoadClip(GetEngine(), audioPath + clipName);
  soundCache.emplace(clipName, clip);
  return clip;
}

void TQAudioManager::PlayBgm() { PlayMusic("bgm", 0.5f, 1.0f, true, false, 0.0f); }

void TQAudioManager::SetSound(bool open) {
  // Must be set before PlayBgm below, since PlayMusic refuses to start while openSound is false.
  openSound = open;
  // Every source, the level's own included, goes quiet or is heard again in this very frame; each
  // object's own mute follows "Sound" on its next step as before.
  GetEngine().Service<AudioService>().SetMasterMute(!open);
  if (!open)
    StopAllAudio({});
  else if (!isPlayingMusic)
    PlayBgm();
}

AudioSource* TQAudioManager::PlayMusic(const std::string& clipName, float volume, float pitch, bool isLoop,
                                       bool isFadeIn, float delay) {
  // One piece of music at a time: further requests get null until StopAllAudio clears
  // isPlayingMusic. The flag is raised only after the clip is found, so a missing clip does not
  // block later music.
  if (isPlayingMusic || !openSound) return nullptr;
  AudioClipRef clip = FindClip(clipName);
  if (!clip) return nullptr;
  isPlayingMusic = true;
  return PlayAudioClip(clip, volume, pitch, isLoop, isFadeIn, delay);
}

AudioSource* TQAudioManager::PlayAudioClip(const AudioClipRef& clip, float volume, float pitch, bool isLoop,
                                           bool isFadeIn, float delay) {
  if (!openSound || !clip) return nullptr;
  // Music comes through here as SFX too. GetSource lists only SFX sources, and a source in neither
  // list would be missed by StopAllAudio and PauseAllAudio.
  AudioSource* s = GetSource(SourceType::SFX, isLoop);
  s->Loop = isLoop;
  s->Clip = clip;
  s->Pitch = pitch;
  // A fade-in starts at full volume: no fade is run.
  s->Volume = isFadeIn ? 1.0f : volume;
  StartRoutine(PlayAndReturn(s, delay));
  return s;
}

AudioSource* TQAudioManager::PlayAudioClip(const std::string& clipName, float volume, float pitch, bool isLoop,
                                           bool isFadeIn, float delay) {
  // Checked before FindClip so that a request made with sound off loads nothing.
  if (!openSound) return nullptr;
  AudioClipRef clip = FindClip(clipName);
  if (!clip) return nullptr;
  return PlayAudioClip(clip, volume, pitch, isLoop, isFadeIn, delay);
}

AudioSource* TQAudioManager::GetSource(SourceType type, bool isLoop) {
  AudioSource* s = nullptr;
  if (audioSourcePool.empty()) {
    s = AddPooledSource();
  } else {
    // Sources leave at the front and return at the back, so reuse rotates through the pool. With
    // four sources all handed out, a fifth request adds one, which later joins the pool as well.
    s = audioSourcePool.front();
    audioSourcePool.erase(audioSourcePool.begin());
  }
  if (type == SourceType::SFX) (isLoop ? loopingSources : playingSources).push_back(s);
  return s;
}

Routine TQAudioManager::PlayAndReturn(Ref<AudioSource> s, float delay) {
  if (delay > 0) co_await Seconds(delay);
  // The source may have been destroyed during the wait, so the reference is tested again after
  // each one.
  if (!s) co_return;
  s->Play();
  for (;;) {
    co_await Seconds(kReturnCheckSeconds);
    AudioSource* source = s.Get();
    if (!source) co_return;
    // A source on pausedStateList is kept even when it is not playing; returning it would drop its
    // clip and leave ResumeAllAudio nothing to resume. A clip that ends 1.2 seconds in is noticed
    // at the check near 1.5.
    if (!source->IsPlaying() && !Contains(pausedStateList, source)) {
      ReturnSourceToPool(source);
      co_return;
    }
  }
}

void TQAudioManager::ReturnSourceToPool(AudioSource* s) {
  // A second return of the same source is ignored; listed twice in the pool, it could be handed to
  // two callers at once.
  if (!s || Contains(audioSourcePool, s)) return;
  s->Clip = AudioClipRef();
  // GetNewAudioSourceWithClip sets no pitch and relies on this reset. Volume needs none, as both
  // it and PlayAudioClip set their own.
  s->Pitch = 1.0f;
  s->Loop = false;
  s->Stop();
  audioSourcePool.push_back(s);
  if (!Remove(playingSources, s)) Remove(loopingSources, s);
}

void TQAudioManager::PlayAudioSource(AudioSource* s) {
  if (!s || !s->Clip) return;
  s->Play();
  // Gives a source from GetNewAudioSourceWithClip its way back to the pool, since that method
  // starts no routine.
  StartRoutine(PlayAndReturn(s, 0.0f));
}

AudioSource* TQAudioManager::GetNewAudioSourceWithClip(const std::string& clipName, bool isLoop) {
  AudioClipRef clip = FindClip(clipName);
  AudioSource* s = GetSource(SourceType::SFX, isLoop);
  s->Loop = isLoop;
  s->Clip = clip;
  s->Volume = 1.0f;
  return s;
}

void TQAudioManager::FadeOutSourceAndStop(AudioSource* s, float fadeDuration) {
  if (!s) return;
  // The fade is not run: the source goes quiet at once.
  s->Volume = 0.0f;
  s->Stop();
}

void TQAudioManager::StopAudioSource(AudioSource* s, float fadeDuration) {
  // A null or unlisted pointer matches neither list and is left alone.
  if (Contains(playingSources, s) || Contains(loopingSources, s)) FadeOutSourceAndStop(s, fadeDuration);
}

void TQAudioManager::StopAllAudio(std::function<void()> callback) {
  if (isBusyStoppingAudioSources) {
    if (callback) callback();
    return;
  }
  isBusyStoppingAudioSources = true;
  isPlayingMusic = false;
  // Stopping leaves the lists unchanged, which keeps these loops valid; ReturnSourceToPool erases
  // from them and must not be called inside.
  for (AudioSource* s : playingSources) FadeOutSourceAndStop(s, 0.0f);
  for (AudioSource* s : loopingSources) FadeOutSourceAndStop(s, 0.0f);
  // Stopped sources go back to the pool through their own play-and-return routines.
  StartRoutine(FinishStopAll(std::move(callback)));
}

Routine TQAudioManager::FinishStopAll(std::function<void()> callback) {
  // Cleared before the callback, so a callback that calls StopAllAudio again gets a real stop and
  // not the busy shortcut.
  isBusyStoppingAudioSources = false;
  if (callback) callback();
  co_await NextFrame();
}

void TQAudioManager::PauseAllAudio() {
  for (AudioSource* s : playingSources) {
    s->Pause();
    // Remove erases one occurrence only, so a source listed twice by two pauses in a row would
    // still count as paused after ResumeAllAudio.
    if (!Contains(pausedStateList, s)) pausedStateList.push_back(s);
  }
  for (AudioSource* s : loopingSources) {
    s->Pause();
    if (!Contains(pausedStateList, s)) pausedStateList.push_back(s);
  }
}

void TQAudioManager::ResumeAllAudio() {
  for (AudioSource* s : playingSources) {
    s->UnPause();
    Remove(pausedStateList, s);
  }
  for (AudioSource* s : loopingSources) {
    s->UnPause();
    Remove(pausedStateList, s);
  }
}

bool TQAudioManager::GetPauseStateOf(AudioSource* s) const { return Contains(pausedStateList, s); }

SHACKLE_COMPONENT(TQAudioManager)

}  // namespace shackle
