// A breathing decoration (a "take it" button, a gift): the scale swings around its resting scale.
// Unscaled clock by default. The resting scale comes back when the component is switched off.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace shackle {

class Pulse : public Component {
 public:
  float Amplitude = 0.08f;  // fraction of the resting scale
  float Frequency = 1.2f;   // swings per second
  bool UseUnscaledTime = true;

  void OnShown() override;
  void OnHidden() override;
  void OnFrame() override;
  static void Describe(ClassBuilder<Pulse>& c) {
    SHACKLE_FIELD(c, Amplitude);
    SHACKLE_FIELD(c, Frequency);
    SHACKLE_FIELD(c, UseUnscaledTime);
  }

 private:
  Vector3 rest_ = Vector3::One();
  float time_ = 0;
};

}  // namespace shackle
