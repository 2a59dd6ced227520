// Renders the published voices: linear resampling for pitch and clip rate, gain, mono/stereo mapping.
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace shackle {

void Mixer::Sync(std::vector<VoiceState>& states) {
  std::sort(states.begin(), states.end(),
            [](const VoiceState& a, const VoiceState& b) { return a.id < b.id; });
  std::lock_guard lock(mutex_);
  incoming_.clear();
  std::size_t old = 0;
  for (VoiceState& state : states) {
    while (old < voices_.size() && voices_[old].state.id < state.id) ++old;
    Voice voice;
    voice.head = state.position;
    if (old < voices_.size() && voices_[old].state.id == state.id) {
      const Voice& known = voices_[old];
      double rate = state.clip ? state.clip->sampleRate : 1;
      double drift = std::abs(known.head - state.position) / rate;
      // A looping voice that wrapped on one side only looks far off; measure around the loop.
      if (state.loop && state.clip && state.clip->Frames() > 0) {
        double length = double(state.clip->Frames()) / rate;
        drift = std::min(drift, length - drift);
      }
      if (drift <= kDriftTolerance) {
        voice.head = known.head;
        voice.ended = known.ended;
      }
    }
    voice.state = std::move(state);
    incoming_.push_back(std::move(voice));
  }
  voices_.swap(incoming_);
  // The previous voices (and the last references to clips no longer used) are released by the
  // caller's next Sync, outside the device callback.
}

namespace {

// Sample of channel `c` at integer frame `i`, with looping or silence past the end.
inline float At(const AudioClip& clip, std::int64_t i, int c, bool loop) {
  std::int64_t frames = std::int64_t(clip.Frames());
  if (i >= frames) {
    if (!loop) return 0.0f;
    i %= frames;
  }
  return clip.samples[std::size_t(i) * clip.channels + std::min(c, clip.channels - 1)];
}

}  // namespace

void Mixer::Render(float* out, int frames, int channels) {
  std::fill(out, out + std::size_t(frames) * channels, 0.0f);
  std::lock_guard lock(mutex_);
  for (Voice& voice : voices_) {
    const VoiceState& s = voice.state;
    if (voice.ended || s.paused || !s.clip || s.clip->Frames() == 0) continue;
    const AudioClip& clip = *s.clip;
    const double length = double(clip.Frames());
    const double step = double(s.pitch) * clip.sampleRate / rate_;
    if (step <= 0) continue;
    int count = frames;
    if (!s.loop) {
      // Frames this voice still has before its end.
      double left = std::ceil((length - voice.head) / step);
      count = int(std::clamp(left, 0.0, double(frames)));
    }
    if (s.gain > 0) {
      double head = voice.head;
      for (int f = 0; f < count; ++f) {
        if (head >= length) head -= length * std::floor(head / length);
        auto i = std::int64_t(head);
        float t = float(head - double(i));
        float left = At(clip, i, 0, s.loop) * (1 - t) + At(clip, i + 1, 0, s.loop) * t;
        float right = left;
        if (clip.channels == 2) {
          right = At(clip, i, 1, s.loop) * (1 - t) + At(clip, i + 1, 1, s.loop) * t;
        }
        float* frame = out + std::size_t(f) * channels;
        if (channels == 1) {
          frame[0] += s.gain * 0.5f * (left + right);
        } else {
          frame[0] += s.gain * left;
          frame[1] += s.gain * right;
        }
        head += step;
      }
    }
    voice.head += step * count;
    if (s.loop) {
      voice.head -= length * std::floor(voice.head / length);
    } else if (voice.head >= length) {
      voice.ended = true;
    }
  }
  for (std::size_t i = 0, n = std::size_t(frames) * channels; i < n; ++i) {
    out[i] = std::clamp(out[i], -1.0f, 1.0f);
  }
}

double Mixer::OwnPosition(std::uint64_t source) const {
  std::lock_guard lock(mutex_);
  for (const Voice& voice : voices_) {
    if (voice.state.own && voice.state.source == source && voice.state.clip) {
      return voice.head / voice.state.clip->sampleRate;
    }
  }
  return -1;
}

}  // namespace shackle
