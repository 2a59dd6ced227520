// A spinning decoration (a rays burst behind a reward, a loading wheel): turns about the screen axis.
// Unscaled clock by default, so it keeps turning on a paused screen.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace shackle {

class Spin : public Component {
 public:
  // Positive turns anticlockwise on screen.
  float DegreesPerSecond = 90;
  bool UseUnscaledTime = true;

  void OnFrame() override;
  static void Describe(ClassBuilder<Spin>& c) {
    SHACKLE_FIELD(c, DegreesPerSecond);
    SHACKLE_FIELD(c, UseUnscaledTime);
  }
};

}  // namespace shackle
