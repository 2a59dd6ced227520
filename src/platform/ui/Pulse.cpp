// Pulsing decorations.
#include "platform/ui/Pulse.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace shackle {

// Multiplies the resting scale saved in OnShown by a sine each frame; OnHidden writes that scale
// back.
void Pulse::OnShown() {
  rest_ = Object().LocalScale();
  time_ = 0;
}

void Pulse::OnHidden() { Object().SetLocalScale(rest_); }

void Pulse::OnFrame() {
  time_ += UseUnscaledTime ? Time().unscaledDeltaTime : Time().DeltaTime();
  // Working from rest_ keeps the swings from piling up.
  Object().SetLocalScale(rest_ * (1.0f + Amplitude * std::sin(6.2831853f * Frequency * time_)));
}

SHACKLE_COMPONENT(Pulse)

}  // namespace shackle
