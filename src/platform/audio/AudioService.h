// The face of src/platform/audio for the game.
// Sound as the scene sees it: clips named by resource path, the AudioSource component every sounding
// object carries, the player's sound setting, and the engine service that owns the audio server.
//
//   class Helicopter : public Component {
//    public:
//     AudioClipRef ClipHoming;  // in a scene file: "ClipHoming": "Audio/ClipHoming"
//     void OnStart() override { AS = Object().GetComponent<AudioSource>(); }
//     void OnFrame() override { FollowSoundSetting(*AS); }
//     void LockOn() {
//       AS->PlayOneShot(ClipHoming);
//       Invoke("ShotRocket", ClipHoming.Length());  // fires in the frame the tone ends
//     }
//     AudioSource* AS = nullptr;
//   };
//
// Sources keep time on the unscaled frame clock: a clip started at a pause menu or in the lost-level
// slow motion plays on at its own speed, and "is it still playing" reads the same in a headless run as
// with speakers. Delayed calls wait on the scaled clock, so at time scale 1 a call made after a clip's
// Length fires in the frame the clip ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace shackle {

class AudioSource;

// A sound clip found by its resource path ("Audio/ClipSiren"). Null when the path finds nothing; the
// path is kept either way, for messages.
class AudioClipRef {
 public:
  AudioClipRef() = default;
  AudioClipRef(std::string path, ClipRef clip) : path_(std::move(path)), clip_(std::move(clip)) {}

  explicit operator bool() const { return clip_ != nullptr; }
  const std::string& Path() const { return path_; }
  const ClipRef& Get() const { return clip_; }
  // Seconds the clip lasts at pitch 1; 0 for none.
  double Length() const { return clip_ ? clip_->Length() : 0.0; }
  bool operator==(const AudioClipRef& other) const { return clip_ == other.clip_; }

 private:
  std::string path_;
  ClipRef clip_;
};

// The engine service of sound. Made by engine.Service<AudioService>(); every AudioSource reaches it.
// Headless runs and tests never open a device: the sources keep the same state, silently.
class AudioService : public EngineService {
 public:
  // Where clips are read from unless the executable says otherwise (relative to the working folder).
  static constexpr const char* kDefaultClipFolder = "assets/audio";

  explicit AudioService(Engine& engine);
  ~AudioService() override;

  // The folder holding clips.json and the clip recipes. Clips found before keep working; later lookups
  // use the new folder. Call LoadAll() after it at start-up, so no first use stalls a frame.
  void SetClipFolder(std::string folder);
  const std::string& ClipFolder() const { return clipFolder_; }
  ClipLibrary& Clips();
  // The clip at a resource path; null (remembered as missing) when the path finds nothing.
  AudioClipRef FindClip(std::string_view path);

  AudioWorld& World() { return *world_; }

  // Opens the sound card (windowed play asks; headless never does). False, with the reason in
  // OutputError(), when there is none: play goes on silently with the same logical state.
  bool OpenOutput();
  void CloseOutput();
  bool HasOutput() const { return world_->HasOutput(); }
  const std::string& OutputError() const { return world_->OutputError(); }

  // Silences everything at once without touching any source's own state.
  void SetMasterMute(bool mute);
  bool MasterMute() const { return masterMute_; }
  // Told each time the master mute changes (the run's trace records it); null for none.
  void SetMuteListener(std::function<void(bool muted)> listener) { muteListener_ = std::move(listener); }
  // All sources' volume x `volume` (0..1) while not muted.
  void SetMasterVolume(float volume);
  float MasterVolume() const { return masterVolume_; }

  // Sources whose own clip ran to its end since the previous frame (not one-shots, not looping
  // clips), as of this frame's catch-up; valid until the next frame's.
  const std::vector<Ref<AudioSource>>& Finished() const { return finished_; }

  // Brings the sources up to this frame's clock: pushes every source's fields and advances the server
  // by the unscaled frame time (a clip plays on in slow motion and at a pause), once per frame. The first use of sound in a frame does it (a source's
  // Play or IsPlaying, in OnStart, a physics step or OnFrame), at the latest this service's OnFrame,
  // so whatever runs in a frame sees every source as of that frame's time, and a clip started in a
  // frame counts from that frame.
  void CatchUp();
  void OnFrame() override { CatchUp(); }
  // Hands the frame's last changes (late starts, mute and volume changes) to the mixer.
  void OnLateFrame() override;

  // Bookkeeping called by AudioSource (not by game code).
  SourceId CreateSource(AudioSource& source);
  void ReleaseSource(AudioSource& source);
  // AudioSource components that hold a server source now.
  std::size_t SourceCount() const { return sources_.size(); }

 private:
  void ApplyMasterVolume();
  void PushFields();

  Engine& engine_;
  std::string clipFolder_ = kDefaultClipFolder;
  std::unique_ptr<ClipLibrary> clips_;
  std::unique_ptr<AudioWorld> world_;
  bool masterMute_ = false;
  std::function<void(bool)> muteListener_;
  float masterVolume_ = 1.0f;
  std::vector<AudioSource*> sources_;  // dense; each source knows its place for a swap-remove
  std::vector<Ref<AudioSource>> finished_;
  std::uint64_t caughtUpFrame_ = 0;  // frame count of the last catch-up (0: before the first frame)
};

// An object's own audio source (the game's `AS`). Editor fields are plain members; changes to them
// reach the sound at the source's next operation, and by the end of the frame at the latest.
//
// A source only sounds while its object is switched on: hiding the object (or disabling the
// component) stops it, as players expect of a switched-off siren, and Play on a hidden source does
// nothing. PlayOnCreate plays the clip whenever the source comes on: at creation and each time its
// object is switched back on. The server's source is released with the object.
class AudioSource : public Component {
 public:
  AudioClipRef Clip;
  float Volume = 1.0f;  // 0..1
  float Pitch = 1.0f;   // speed and pitch together: 2 plays an octave up in half the time
  bool Loop = false;
  bool Mute = false;    // keeps playing and keeping time, silently
  bool PlayOnCreate = false;

  AudioSource() = default;
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  // Plays Clip from its start, restarting it if it was playing.
  void Play();
  // Plays `clip` once over whatever the source plays, at Volume x `volumeScale`; several may overlap.
  void PlayOneShot(const AudioClipRef& clip, float volumeScale = 1.0f);
  // Stops Clip and every one-shot.
  void Stop();
  // Holds everything the source plays where it is; a paused source is not playing.
  void Pause();
  void UnPause();
  bool IsPaused() const;
  // Whether Clip or a one-shot is sounding (muted counts, paused does not).
  bool IsPlaying() const;
  // Seconds into Clip (clip time: at pitch 2 it runs twice as fast as the clock). This is the
  // playback position; the engine clocks stay reachable as GetEngine().Time().
  double Time() const;

  SourceId Handle() const { return id_; }

  void OnShown() override;
  void OnHidden() override;
  void OnDestroy() override;

  static void Describe(ClassBuilder<AudioSource>& c) {
    SHACKLE_FIELD(c, Clip);
    SHACKLE_FIELD(c, Volume);
    SHACKLE_FIELD(c, Pitch);
    SHACKLE_FIELD(c, Loop);
    SHACKLE_FIELD(c, Mute);
    SHACKLE_FIELD(c, PlayOnCreate);
    SHACKLE_OPERATION(c, Play);
    SHACKLE_OPERATION(c, Stop);
    SHACKLE_OPERATION(c, Pause);
    SHACKLE_OPERATION(c, UnPause);
  }

 private:
  friend class AudioService;
  // The server's source, made on first need while the object is on; none otherwise.
  SourceId EnsureSource();
  bool CanSound() const;
  // Copies the fields into the server's source.
  void Push();
  void Release();
  AudioWorld* CaughtUpWorld() const;

  AudioService* service_ = nullptr;
  SourceId id_;
  std::size_t serviceIndex_ = SIZE_MAX;
};

// The sound setting, as every component with its own source applies it each frame: the saved "Sound"
// 0 mutes the source, 1 unmutes it, anything else leaves it as it is. An absent key reads
// `defaultSound`: 0 for the game's objects; the audio manager and the settings screen pass 1.
void FollowSoundSetting(AudioSource& source, int defaultSound = 0);

// A clip by resource path for code ("Audio/bgm"): null when the path finds nothing.
AudioClipRef LoadClip(Engine& engine, std::string_view path);

// Clip fields in data are the resource path as text, or null for none. A path that finds nothing is
// refused at load, so a misspelt clip is caught by the loader's `file:line` message, not in play.
template <>
struct FieldCodec<AudioClipRef> {
  static constexpr bool kHoldsReferences = false;
  static const char* TypeName() { return "clip"; }
  static bool Read(const DataNode& n, AudioClipRef& v, LoadContext& ctx, std::string& e);
};

}  // namespace shackle
