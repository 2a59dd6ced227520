// The mixer's side of the audio server: voices (one per playing clip) with their own playheads,
// rendered by whoever pulls samples (the device thread, or Mix with no device). The game thread
// publishes the logical state with Sync; the mutex guards only this hand-over.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"

namespace shackle {

// What the game side says one voice should be doing.
struct VoiceState {
  std::uint64_t id = 0;     // new id = a new start (Play, PlayOneShot, SetTime)
  std::uint64_t source = 0;  // the packed SourceId, for MixedTime
  bool own = false;          // the source's own clip (not a one-shot)
  ClipRef clip;
  double position = 0;  // clip frames, from the logical clock
  float pitch = 1;
  float gain = 1;  // volume x master, 0 when muted
  bool loop = false;
  bool paused = false;
};

class Mixer {
 public:
  // The playhead may run this far (seconds of output) from the logical clock before it is snapped
  // back: more than the device buffer plus a frame's jitter, less than a listener would call late.
  static constexpr double kDriftTolerance = 0.1;

  // Room for the voices of a busy level, so that a sound starting in play does not allocate.
  static constexpr std::size_t kVoiceRoom = 64;
  explicit Mixer(int rate) : rate_(rate) {
    voices_.reserve(kVoiceRoom);
    incoming_.reserve(kVoiceRoom);
  }

  // Replaces the voice list; voices already known keep their playhead unless it drifted too far.
  void Sync(std::vector<VoiceState>& states);
  // Renders and moves the playheads; thread-safe against Sync.
  void Render(float* out, int frames, int channels);
  // Playhead of the source's own clip in seconds, or -1 when the mixer has no such voice.
  double OwnPosition(std::uint64_t source) const;
  int Rate() const { return rate_; }

 private:
  struct Voice {
    VoiceState state;
    double head = 0;  // clip frames
    bool ended = false;
  };

  int rate_;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<Voice> incoming_;  // reused so a steady frame does not allocate
};

// The audio server's private half: the mixer and the device that pulls from it.
struct MixerOutput {
  explicit MixerOutput(int rate) : mixer(rate) { states.reserve(Mixer::kVoiceRoom); }
  Mixer mixer;
  std::uint32_t device = 0;  // SDL audio device, 0 when none is open
  bool sdlStarted = false;    // this world started SDL's audio subsystem
  void* callbackData = nullptr;  // owned; handed to SDL's callback while the device is open
  std::vector<VoiceState> states;  // reused by Publish
};

// Device output (SdlOutput.cpp). Open returns false and sets `error` when no device is usable.
bool OpenDevice(MixerOutput& output, const AudioOutputSettings& settings, std::string& error);
void CloseDevice(MixerOutput& output);

}  // namespace shackle
