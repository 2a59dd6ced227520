// Small clips and measurements shared by the audio tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/Audio.h"

namespace shackle::test {

// A mono sine clip of `seconds` at `hz`, amplitude `amplitude`.
inline ClipRef SineClip(double seconds, double hz = 100, int rate = 8000, float amplitude = 1.0f) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "sine";
  clip->sampleRate = rate;
  clip->samples.resize(std::size_t(std::llround(seconds * rate)));
  for (std::size_t i = 0; i < clip->samples.size(); ++i) {
    clip->samples[i] = amplitude * float(std::sin(6.283185307179586 * hz * double(i) / rate));
  }
  return clip;
}

// A constant clip, mono or stereo (left, right), handy for checking gains exactly.
inline ClipRef ConstantClip(double seconds, float left, float right, int channels, int rate = 8000) {
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = rate;
  clip->channels = channels;
  std::size_t frames = std::size_t(std::llround(seconds * rate));
  for (std::size_t i = 0; i < frames; ++i) {
    clip->samples.push_back(left);
    if (channels == 2) clip->samples.push_back(right);
  }
  return clip;
}

inline double Rms(const float* samples, std::size_t count) {
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
  return count ? std::sqrt(sum / double(count)) : 0.0;
}
inline double Rms(const std::vector<float>& samples) { return Rms(samples.data(), samples.size()); }

inline float Peak(const std::vector<float>& samples, std::size_t begin = 0, std::size_t end = SIZE_MAX) {
  float peak = 0;
  for (std::size_t i = begin; i < std::min(end, samples.size()); ++i) peak = std::max(peak, std::abs(samples[i]));
  return peak;
}

// Frequency estimated from rising zero crossings of channel `channel` in frames [begin, end).
inline double ZeroCrossingHz(const std::vector<float>& samples, int channels, int rate,
                             std::size_t begin, std::size_t end, int channel = 0) {
  int rises = 0;
  for (std::size_t f = begin + 1; f < end; ++f) {
    float before = samples[(f - 1) * channels + channel], now = samples[f * channels + channel];
    if (before < 0 && now >= 0) ++rises;
  }
  return double(rises) * rate / double(end - begin);
}

}  // namespace shackle::test
