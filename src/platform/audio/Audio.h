// The face of src/platform/audio's server, for the audio components, tests and benches; the game
// includes AudioService.h.
// Sound for the game: clips synthesized from recipe files, audio sources kept by a server keyed by
// handles, and the mixer that renders them to the sound card (or to a buffer when there is none).
//
// A source's playing state follows the clock the caller advances (Advance with the unscaled frame
// time), never the sound card, so "is the siren still playing" and "wait the length of the lock-on
// tone" read the same in a headless run as with speakers. The device thread only renders what the
// game side last published; everything here except the device callback runs on the game thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Handle.h"

namespace shackle {

// A sound in memory: interleaved float samples in -1..1, mono or stereo.
struct AudioClip {
  std::string name;
  int sampleRate = 22050;
  int channels = 1;  // 1 (mono) or 2 (stereo, interleaved left, right)
  std::vector<float> samples;

  // Number of sample frames (one value per channel each).
  std::size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
  // Length in seconds at pitch 1.
  double Length() const { return sampleRate > 0 ? double(Frames()) / sampleRate : 0.0; }
};

// Clips are shared: the library, the sources and the device thread may all hold one.
using ClipRef = std::shared_ptr<const AudioClip>;

// Synthesizes the recipe file at `path` (JSON); null when it is refused, with `error` reading
// "path: where: what is wrong".
ClipRef SynthesizeRecipeFile(const std::string& path, std::string& error);
// Same, from recipe text already in memory; `fileName` is used in messages and as the default name.
ClipRef SynthesizeRecipeText(std::string_view json, std::string_view fileName, std::string& error);

// Clips found by resource path ("Audio/bgm", "Audio/ClipSiren"). The index file clips.json in the
// audio folder maps each resource path to a recipe file in the same folder. A clip is synthesized the
// first time it is asked for and cached; a path that finds nothing (not in the index, recipe missing
// or refused) is remembered as missing and answers none from then on without another attempt.
class ClipLibrary {
 public:
  // `audioDir` is the folder holding clips.json and the recipes (the game passes assets/audio).
  explicit ClipLibrary(std::string audioDir);

  // The clip at a resource path, or none. Loads at most once per path.
  ClipRef Find(std::string_view path);
  // Synthesizes every listed clip now (a scene load), so no first use stalls a frame.
  void LoadAll();
  // A folder where synthesized clips are kept between runs, each under a name made from its recipe's
  // text, so a later run reads the samples back instead of synthesizing them again (a changed recipe
  // gets a new name). Empty, the default: every clip is synthesized. Made when first written to.
  void SetCacheFolder(std::string folder) { cacheFolder_ = std::move(folder); }
  // How many clips were read back from the cache folder, for tests and diagnostics.
  int CacheHits() const { return cacheHits_; }
  // Resource paths listed in the index, sorted.
  std::vector<std::string> Paths() const;
  // The recipe file name the index gives for a path ("" when it is not listed).
  std::string RecipeFor(std::string_view path) const;
  // Every problem met so far (index or recipes), one clear line each; also written to standard error.
  const std::vector<std::string>& Errors() const { return errors_; }
  // How many recipe loads were attempted (cache misses), for tests and diagnostics.
  int LoadAttempts() const { return loadAttempts_; }

 private:
  void Report(std::string message);

  std::string audioDir_;
  std::unordered_map<std::string, std::string> index_;  // resource path -> recipe file
  std::unordered_map<std::string, ClipRef> cache_;      // resource path -> clip or none (missing)
  std::vector<std::string> errors_;
  int loadAttempts_ = 0;
  std::string cacheFolder_;
  int cacheHits_ = 0;
};

// Handle of an audio source (core's Handle): a default-made one is none. A destroyed source's handle is
// detected as stale and ignored by every call.
using SourceId = Handle<struct SourceTag>;

enum class AudioEventType {
  Finished,  // the source's own (non-looping) clip reached its end and the source stopped
};

// Collected during Advance and handed out after it; carries the user value the source was created with.
struct AudioEvent {
  AudioEventType type = AudioEventType::Finished;
  SourceId source;
  std::uint64_t userData = 0;
};

struct AudioOutputSettings {
  int channels = 2;          // 1 or 2
  int bufferFrames = 1024;   // device buffer; smaller means lower latency, more wake-ups
  const char* driver = nullptr;  // SDL audio driver name, or null for SDL's choice
};

struct MixerOutput;  // Mixer.h

// The audio server: sources by handle, a logical clock, the mixer and the optional device output.
class AudioWorld {
 public:
  // `mixRate`: the rate Mix renders at and the device is opened with.
  explicit AudioWorld(int mixRate = 44100);
  ~AudioWorld();
  AudioWorld(const AudioWorld&) = delete;
  AudioWorld& operator=(const AudioWorld&) = delete;

  // Sources. `userData` is the caller's value returned in events (the component layer's object key).
  SourceId CreateSource(std::uint64_t userData = 0);
  void DestroySource(SourceId source);
  bool IsValid(SourceId source) const;
  std::size_t SourceCount() const;
  std::uint64_t UserData(SourceId source) const;

  // The source's own clip, used by Play. Changing it stops the source.
  void SetClip(SourceId source, ClipRef clip);
  ClipRef Clip(SourceId source) const;
  // Volume 0..1 (clamped). Applies to the own clip and to one-shots.
  void SetVolume(SourceId source, float volume);
  float Volume(SourceId source) const;
  // Playback speed and pitch together: 2 plays an octave up in half the time. Clamped to 0..8;
  // 0 holds the sound where it is.
  void SetPitch(SourceId source, float pitch);
  float Pitch(SourceId source) const;
  void SetLoop(SourceId source, bool loop);
  bool Loop(SourceId source) const;
  // A muted source keeps playing and keeping time, silently.
  void SetMute(SourceId source, bool mute);
  bool Mute(SourceId source) const;

  // Plays the own clip from its start (restarting it if it was playing) and clears a pause.
  void Play(SourceId source);
  // Plays `clip` once on top of whatever the source plays, at volume x `volumeScale`; several may
  // overlap. One-shots never loop and do not move Time; on a paused source they wait for UnPause.
  void PlayOneShot(SourceId source, ClipRef clip, float volumeScale = 1.0f);
  // Stops the own clip and every one-shot; Time goes back to 0.
  void Stop(SourceId source);
  // Holds the source (own clip and one-shots) where it is; a paused source is not playing.
  void Pause(SourceId source);
  void UnPause(SourceId source);
  bool IsPaused(SourceId source) const;
  // Whether the own clip or any one-shot is sounding (muted counts as playing; paused does not).
  bool IsPlaying(SourceId source) const;
  // Position in the own clip, seconds of clip time (at pitch 2 it runs twice as fast as the clock).
  double Time(SourceId source) const;
  // Moves the own clip to `seconds` (clamped to the clip).
  void SetTime(SourceId source, double seconds);

  // All sources' volume x `volume` (0..1).
  void SetMasterVolume(float volume);
  float MasterVolume() const { return masterVolume_; }

  // Advances every playing source by `unscaledDt` seconds of game time (not scaled by the time
  // scale: sound runs on during a pause menu unless the game pauses the source) and publishes the
  // state to the mixer. Clears and refills Events.
  void Advance(double unscaledDt);
  // What happened during the last Advance.
  std::span<const AudioEvent> Events() const { return events_; }

  // Renders the next `frames` frames of every playing source into `out` (interleaved, `channels`
  // of 1 or 2; more channels get silence beyond the second) at MixRate, overwriting it. For use with
  // no device open (tests, capture); while a device is open it fills silence, since the device owns
  // the mixer's position.
  void Mix(float* out, int frames, int channels);
  int MixRate() const { return mixRate_; }
  // Where the mixer's playhead is in the source's own clip, seconds; it agrees with Time within a
  // few milliseconds while the device keeps up, and is re-aligned to Time when they drift apart.
  // -1 when the source's own clip is not playing in the mixer.
  double MixedTime(SourceId source) const;

  // Opens the sound card through SDL. Returns false (and the world stays silent, with the same
  // logical state) when there is no usable device; OutputError tells why.
  bool OpenOutput(const AudioOutputSettings& settings = {});
  void CloseOutput();
  bool HasOutput() const;
  const std::string& OutputError() const { return outputError_; }

 private:
  struct OneShot {
    ClipRef clip;
    double position = 0;  // clip frames
    float volumeScale = 1;
    std::uint64_t voiceId = 0;
  };
  struct SourceState {
    std::uint64_t userData = 0;
    ClipRef clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playing = false;
    bool paused = false;
    double position = 0;  // clip frames of the own clip
    std::uint64_t voiceId = 0;
    std::vector<OneShot> oneShots;
  };

  void Publish();

  static constexpr std::size_t kOneShotRoom = 4;
  int mixRate_;
  float masterVolume_ = 1;
  HandlePool<SourceId, SourceState> sources_;
  std::uint64_t nextVoiceId_ = 1;
  bool dirty_ = false;
  std::vector<AudioEvent> events_;
  std::string outputError_;
  std::unique_ptr<MixerOutput> output_;  // the mixer and its device, shared with the device thread
};

}  // namespace shackle
