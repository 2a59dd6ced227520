// A development read-out of the frame time: a smoothed frame time shown as milliseconds and frames
// per second on the object's text, "16.7 ms (60 fps)".
#pragma once

#include <string>

#include "platform/core/Core.h"

namespace shackle {

class FPSDisplayTest : public Component {
 public:
  // Share of the difference to the latest frame taken each frame.
  static constexpr float kSmoothing = 0.1f;

  float deltaTime = 0.0f;  // smoothed unscaled frame time, seconds

  // "{ms:0.0} ms ({fps:0} fps)"; a frame time of zero or less shows "0.0 ms (0 fps)".
  static std::string Format(float deltaTime);

  void OnFrame() override;
  void OnLateFrame() override;

  static void Describe(ClassBuilder<FPSDisplayTest>& c) { SHACKLE_FIELD(c, deltaTime); }
};

}  // namespace shackle
