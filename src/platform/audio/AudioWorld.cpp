// The audio server's game-thread half: sources by handle, their logical clock, and publishing their
// state to the mixer once per Advance (or when Mix needs it with no device).
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/Audio.h"
#include "platform/audio/Mixer.h"

namespace shackle {

namespace {

// A position this close to the end counts as the end, so sums of frame times land on it.
constexpr double kEndSlack = 1e-6;  // clip frames

// Play, PlayOneShot, Time and SetTime all check this first, so Advance can read a playing clip's
// frames and rate, and divide by its length, without testing again.
bool Sounds(const ClipRef& clip) { return clip && clip->Frames() > 0 && clip->sampleRate > 0; }

}  // namespace

// The rate is held to 8000..192000, so 4000 becomes 8000. output_ is built from the clamped
// member, which therefore has to be declared before it in the class.
AudioWorld::AudioWorld(int mixRate)
    : mixRate_(std::clamp(mixRate, 8000, 192000)), output_(std::make_unique<MixerOutput>(mixRate_)) {}

// The device is closed while output_ still exists, because CloseDevice works on it.
AudioWorld::~AudioWorld() { CloseOutput(); }

SourceId AudioWorld::CreateSource(std::uint64_t userData) {
  SourceState source;
  source.userData = userData;
  // Room for the one-shots a source overlaps (a door, a hit, a coin), so that playing one does not allocate.
  source.oneShots.reserve(kOneShotRoom);
  return sources_.Add(std::move(source));
}

void AudioWorld::DestroySource(SourceId source) {
  if (sources_.Remove(source)) dirty_ = true;
}

bool AudioWorld::IsValid(SourceId source) const { return sources_.Get(source) != nullptr; }
std::size_t AudioWorld::SourceCount() const { return sources_.Count(); }

std::uint64_t AudioWorld::UserData(SourceId source) const {
  const SourceState* slot = sources_.Get(source);
  return slot ? slot->userData : 0;
}

// This stops and rewinds the source's own clip even when the same clip is set again, which is why
// AudioSource::Push compares before calling it. One-shots play on, and a pause stays in force.
void AudioWorld::SetClip(SourceId source, ClipRef clip) {
  SourceState* slot = sources_.Get(source);
  if (!slot) return;
  slot->clip = std::move(clip);
  slot->playing = false;
  slot->position = 0;
  dirty_ = true;
}

ClipRef AudioWorld::Clip(SourceId source) const {
  const SourceState* slot = sources_.Get(source);
  return slot ? slot->clip : nullptr;
}

void AudioWorld::SetVolume(SourceId source, float volume) {
  if (SourceState* slot = sources_.Get(source)) {
    slot->volume = std::clamp(volume, 0.0f, 1.0f);
    dirty_ = true;
  }
}

float AudioWorld::Volume(SourceId source) const {
  const SourceState* slot = sources_.Get(source);
  return slot ? slot->volume : 0.0f;
}

void AudioWorld::SetPitch(SourceId source, float pitch) {
  if (SourceState* slot = sources_.Get(source)) {
    // A NaN or infinite pitch falls back to 1, since it would otherwise spoil every position that
    // Advance adds it to. Negative values become 0, which holds the position still while the
    // source still counts as playing.
    slot->pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, 8.0f) : 1.0f;
    dirty_ = true;
  }
}

float AudioWorld::Pitch(SourceId source) const {
  const SourceState* slot = sources_.Get(source);
  return slot ? slot->pitch : 1.0f;
}

void AudioWorld::SetLoop(SourceId source, bool loop) {
  if (SourceState* slot = sources_.Get(source)) {
    slot->loop = loop;
    dirty_ = true;
  }
}

bool AudioWorld::Loop(SourceId source) const {
  const SourceState* slot = sources_.Get(source);
  return slot && slot->loop;
}

void AudioWorld::SetMute(SourceId source, bool mute) {
  if (SourceState* slot = sources_.Get(source)) {
    slot->mute = mute;
    dirty_ = true;
  }
}

bool AudioWorld::Mute(SourceId source) const {
  const SourceState* slot = sources_.Get(source);
  return slot && slot->mute;
}

void AudioWorld::Play(SourceId source) {
  SourceState* slot = sources_.Get(source);
  if (!slot) return;
  // Clearing the pause also lets one-shots held on this source run on.
  slot->paused = false;
  slot->position = 0;
  slot->playing = Sounds(slot->clip);
  // Each start takes a new voice id, so a restart is a different voice to the mixer from the run
  // it replaces.
  slot->voiceId = nextVoiceId_++;
  dirty_ = true;
}

void AudioWorld::PlayOneShot(SourceId source, ClipRef clip, float volumeScale) {
  SourceState* slot = sources_.Get(source);
  if (!slot || !Sounds(clip)) return;
  // A negative scale becomes 0, but there is no upper limit. The pause flag is left alone, so a
  // one-shot added to a paused source waits for UnPause or Play.
  slot->oneShots.push_back(OneShot{std::move(clip), 0.0, std::max(volumeScale, 0.0f), nextVoiceId_++});
  dirty_ = true;
}

void AudioWorld::Stop(SourceId source) {
  SourceState* slot = sources_.Get(source);
  if (!slot) return;
  slot->playing = false;
  slot->paused = false;
  slot->position = 0;
  slot->oneShots.clear();
  dirty_ = true;
}

void AudioWorld::Pause(SourceId source) {
  SourceState* slot = sources_.Get(source);
  // Pausing a source with nothing to play is ignored; otherwise the flag would hold back a
  // one-shot started later.
  if (!slot || (!slot->playing && slot->oneShots.empty())) return;
  slot->paused = true;
  dirty_ = true;
}

void AudioWorld::UnPause(SourceId source) {
  if (SourceState* slot = sources_.Get(source)) {
    slot->paused = false;
    dirty_ = true;
  }
}

bool AudioWorld::IsPaused(SourceId source) const {
  const SourceState* slot = sources_.Get(source);
  return slot && slot->paused;
}

bool AudioWorld::IsPlaying(SourceId source) const {
  const SourceState* slot = sources_.Get(source);
  return slot && !slot->paused && (slot->playing || !slot->oneShots.empty());
}

double AudioWorld::Time(SourceId source) const {
  const SourceState* slot = sources_.Get(source);
  if (!slot || !Sounds(slot->clip)) return 0.0;
  // The position is in clip frames and already includes pitch: frame 22050 of a 44100 Hz clip
  // reads 0.5 s.
  return slot->position / slot->clip->sampleRate;
}

void AudioWorld::SetTime(SourceId source, double seconds) {
  SourceState* slot = sources_.Get(source);
  if (!slot || !Sounds(slot->clip) || !std::isfinite(seconds)) return;
  double frames = double(slot->clip->Frames());
  // The end itself is allowed, so a playing clip set there finishes or wraps at the next Advance.
  // A stopped source is moved but not started.
  slot->position = std::clamp(seconds * slot->clip->sampleRate, 0.0, frames);
  slot->voiceId = nextVoiceId_++;  // a jump: the mixer takes the new place instead of drifting to it
  dirty_ = true;
}

void AudioWorld::SetMasterVolume(float volume) {
  masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
  dirty_ = true;
}

void AudioWorld::Advance(double unscaledDt) {
  // Events last only until the next Advance, even one of 0 seconds, so AudioService::CatchUp
  // copies them out before OnLateFrame advances again.
  events_.clear();
  double dt = std::isfinite(unscaledDt) ? std::max(unscaledDt, 0.0) : 0.0;
  sources_.ForEach([&](SourceId id, SourceState& slot) {
    if (slot.paused) return;
    if (slot.playing) {
      double frames = double(slot.clip->Frames());
      // Half a second at pitch 2 and 44100 Hz moves the position 44100 frames.
      slot.position += dt * slot.pitch * slot.clip->sampleRate;
      if (slot.position >= frames - kEndSlack) {
        if (slot.loop) {
          // Whole lengths are taken off at once, so a long step may pass several loops: position
          // 250 in a clip of 100 frames gives floor(2.5) = 2 and lands on 50. When the slack
          // counts a position just short of the end as a full loop, the result is slightly
          // negative, and the next line lifts it to 0.
          slot.position -= frames * std::floor((slot.position + kEndSlack) / frames);
          slot.position = std::max(slot.position, 0.0);
        } else {
          slot.playing = false;
          slot.position = 0;
          events_.push_back(AudioEvent{AudioEventType::Finished, id, slot.userData});
        }
      }
    }
    // One-shots follow the source's current pitch, never loop, and are dropped at their end
    // without a Finished event.
    for (OneShot& shot : slot.oneShots) shot.position += dt * slot.pitch * shot.clip->sampleRate;
    std::erase_if(slot.oneShots, [](const OneShot& shot) {
      return shot.position >= double(shot.clip->Frames()) - kEndSlack;
    });
  });
  Publish();
}

void AudioWorld::Publish() {
  // The list is kept in output_ and refilled each time, so its storage is reused from one publish
  // to the next.
  std::vector<VoiceState>& states = output_->states;
  states.clear();
  sources_.ForEach([&](SourceId source, const SourceState& slot) {
    std::uint64_t id = Pack(source);
    // Muted and paused sources still send their voices, with gain 0 or the paused flag, so that
    // the mixer goes on knowing them. With volume 0.5, master 0.5 and a one-shot scale of 0.8, the
    // one-shot's gain is 0.2.
    float gain = slot.mute ? 0.0f : slot.volume * masterVolume_;
    if (slot.playing) {
      states.push_back(VoiceState{slot.voiceId, id, true, slot.clip, slot.position, slot.pitch, gain,
                                  slot.loop, slot.paused});
    }
    for (const OneShot& shot : slot.oneShots) {
      states.push_back(VoiceState{shot.voiceId, id, false, shot.clip, shot.position, slot.pitch,
                                  gain * shot.volumeScale, false, slot.paused});
    }
  });
  output_->mixer.Sync(states);
  dirty_ = false;
}

void AudioWorld::Mix(float* out, int frames, int channels) {
  if (out == nullptr || frames <= 0 || channels <= 0) return;
  // With a device open the caller gets silence, and the mixer is not rendered from here.
  if (HasOutput()) {
    std::fill(out, out + std::size_t(frames) * channels, 0.0f);
    return;
  }
  if (dirty_) Publish();
  output_->mixer.Render(out, frames, channels);
}

double AudioWorld::MixedTime(SourceId source) const {
  // -1 marks a handle without a source. Otherwise the mixer is asked by the same packed id that
  // Publish puts in each voice.
  if (!sources_.Get(source)) return -1.0;
  return output_->mixer.OwnPosition(Pack(source));
}

bool AudioWorld::OpenOutput(const AudioOutputSettings& settings) {
  outputError_.clear();
  if (HasOutput()) return true;
  // The mixer gets the current state before the device starts, so sources already playing are
  // known to it from the outset. If a device is already open, the new settings are not applied.
  Publish();
  return OpenDevice(*output_, settings, outputError_);
}

void AudioWorld::CloseOutput() { CloseDevice(*output_); }

bool AudioWorld::HasOutput() const { return output_->device != 0; }

}  // namespace shackle
