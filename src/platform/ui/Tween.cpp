// Easing curves and the tween handle's calls into UiService.
#include "platform/ui/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UiService.h"

namespace shackle {

// Turns clamped progress into an eased fraction, and passes handle calls on to the service under
// the handle's id. The handle keeps no tween state of its own; a handle without a service ignores
// the calls, and the setters return the handle so they can be chained.
float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    // Both halves meet at 0.5 when t is 0.5; t = 0.75 gives 1 - 0.5 * 0.5 / 2 = 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::OutBack: {
      constexpr float c1 = 1.70158f, c3 = c1 + 1;
      // The c1 and c3 terms cancel to give 0 at t = 0 and vanish at t = 1; at t = 0.5 the result
      // is about 1.088, the overshoot.
      return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    }
  }
  return t;
}

bool TweenHandle::IsPlaying() const { return service_ && service_->IsTweenPlaying(id_); }
void TweenHandle::Kill() {
  if (service_) service_->KillTween(id_);
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  if (service_) service_->SetTweenCallback(id_, std::move(callback));
  return *this;
}
TweenHandle& TweenHandle::UseGameTime() {
  if (service_) service_->SetTweenGameTime(id_);
  return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (service_) service_->SetTweenDelay(id_, seconds);
  return *this;
}

}  // namespace shackle
