// A small scene for the audio component tests: an engine whose audio service reads the test clips
// (fixtures/audio), objects with an AudioSource, and headless 1/60 s frames.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AudioTestUtil.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"

namespace shackle::test {

constexpr float kFrame = 1.0f / 60.0f;

inline std::string FixturePath(const std::string& name) { return std::string(SHACKLE_TEST_DIR) + "/fixtures/" + name; }

// Headless frames it takes a clip of `seconds` at `pitch` to end: the first frame whose clock has
// reached its end.
inline int FramesToEnd(double seconds, double pitch = 1.0) { return int(std::ceil(seconds / pitch * 60.0 - 1e-9)); }

// The fixture clips: Beep ends inside a frame (0.51 s), Tone2s exactly on one (2 s).
constexpr double kBeepLength = 0.51;
constexpr double kToneLength = 2.0;

// Loudness of the next 10 ms the mixer renders (no device is open in tests).
inline double MixedRmsOf(AudioService& audio) {
  std::vector<float> buffer(2 * 441);
  audio.World().Mix(buffer.data(), 441, 2);
  return Rms(buffer);
}

class AudioScene : public ::testing::Test {
 protected:
  AudioScene() : audio(engine.Service<AudioService>()) { audio.SetClipFolder(FixturePath("audio")); }

  AudioSource& NewSource(const std::string& name, const std::string& clipPath = "Audio/Beep") {
    SceneObject& object = engine.CreateObject(name);
    AudioSource& source = object.AddComponent<AudioSource>();
    source.Clip = LoadClip(engine, clipPath);
    return source;
  }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine.Frame(kFrame);
  }

  double MixedRms() { return MixedRmsOf(audio); }

  Engine engine;
  AudioService& audio;
};

}  // namespace shackle::test
