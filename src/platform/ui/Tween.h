// Tweens: an interface element's local position, scale or alpha moved to a value over a duration with
// an easing curve, then a completion callback. UiService ticks them each frame, on the unscaled clock
// by default so interface motion carries on while the game is paused (UseGameTime() opts out).
#pragma once

#include <cstdint>
#include <functional>

namespace shackle {

class UiService;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, OutBack };

// The eased fraction of t in 0..1 (clamped); OutBack overshoots past 1 before settling.
float Evaluate(Ease ease, float t);

// Names a running or finished tween. A default handle names none; every call on a finished or
// killed tween's handle does nothing.
class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(UiService* service, uint64_t id) : service_(service), id_(id) {}
  // Running: neither completed, killed, nor dropped because its object was destroyed.
  bool IsPlaying() const;
  // Stops where it is, without the completion callback.
  void Kill();
  // Called once, after the end value is applied.
  TweenHandle& OnComplete(std::function<void()> callback);
  // Ticks with the scaled game clock instead of the unscaled one.
  TweenHandle& UseGameTime();
  TweenHandle& SetDelay(float seconds);
  uint64_t Id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }

 private:
  UiService* service_ = nullptr;
  uint64_t id_ = 0;
};

}  // namespace shackle
