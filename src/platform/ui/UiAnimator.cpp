// Interface animation states: entering, playing and leaving them.
#include "platform/ui/UiAnimator.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace shackle {

namespace {
// Runs one named state at a time and computes its motion from the time spent in it, as an offset
// from a saved base pose. Enter puts the old pose back, saves it afresh and applies the first
// step; OnFrame then advances the clock and either applies the motion again or moves on to the
// next state. Because each step starts from the base and not from the last frame, errors don't
// build up. While a motion runs, changes made elsewhere to the position, scale, rotation or tint
// are lost when the base is restored.
constexpr float kTau = 6.2831853f;

// An image takes precedence over a text on the same object; ColorOf must keep the same order, or
// the colour of one would be restored onto the other.
bool SetColorOf(SceneObject& o, Color c) {
  if (UiImage* image = o.GetComponent<UiImage>()) return image->Tint = c, true;
  if (Text* text = o.GetComponent<Text>()) return text->Tint = c, true;
  return false;
}
Color ColorOf(SceneObject& o) {
  if (UiImage* image = o.GetComponent<UiImage>()) return image->Tint;
  if (Text* text = o.GetComponent<Text>()) return text->Tint;
  return Color::White();
}
}  // namespace

int UiAnimator::FindState(const std::string& name) const {
  // With duplicate names the first state wins.
  for (size_t i = 0; i < States.size(); ++i)
    if (States[i].Name == name) return int(i);
  return -1;
}

bool UiAnimator::SetTrigger(const std::string& trigger) { return Play(trigger); }

bool UiAnimator::Play(const std::string& state) {
  int index = FindState(state);
  if (index < 0) return false;
  // Lifts the stop left by a finished state, so the animator can run on by itself again.
  finishedWithoutDefault_ = false;
  Enter(index);
  return true;
}

void UiAnimator::CaptureBase() {
  SceneObject& o = Object();
  basePosition_ = o.LocalPosition();
  baseScale_ = o.LocalScale();
  baseRotation_ = o.LocalRotation();
  baseColor_ = ColorOf(o);
  captured_ = true;
}

void UiAnimator::RestoreBase() {
  // Without a capture the base fields hold no pose of this object, so writing them would misplace
  // it. Clearing the flag afterwards makes a second call harmless.
  if (!captured_) return;
  SceneObject& o = Object();
  o.SetLocalPosition(basePosition_);
  o.SetLocalScale(baseScale_);
  o.SetLocalRotation(baseRotation_);
  SetColorOf(o, baseColor_);
  captured_ = false;
}

void UiAnimator::Enter(int state) {
  // Must come before CaptureBase: otherwise a half-finished shake or pop would be saved as the new
  // base and the object would drift.
  RestoreBase();
  current_ = state;
  time_ = 0;
  if (state >= 0 && States[size_t(state)].Motion != UiMotion::None) {
    CaptureBase();
    // Applied at time 0 at once, so a Pop starts at scale 0 instead of showing full size until the
    // next frame.
    Apply();
  }
}

void UiAnimator::Apply() {
  if (current_ < 0 || !captured_) return;
  const UiAnimationState& s = States[size_t(current_)];
  SceneObject& o = Object();
  // Avoids dividing by a zero or negative duration.
  float d = s.Duration > 0 ? s.Duration : 1.0f;
  // Progress through the duration: with Duration 0.5 and time 0.6, a loop is at 0.2 and a one-shot
  // is held at 1.
  float phase = s.Loop ? std::fmod(time_, d) / d : Clamp01(time_ / d);
  float wave = std::sin(kTau * s.Frequency * time_);
  switch (s.Motion) {
    case UiMotion::None: break;
    case UiMotion::Shake: {
      float fade = s.Loop ? 1.0f : 1.0f - phase;  // a one-shot shake settles
      o.SetLocalPosition(basePosition_ + Vector3{s.Amplitude * wave * fade, 0, 0});
      break;
    }
    case UiMotion::Flash: {
      // The absolute value doubles the number of peaks, so the sine runs at half the frequency:
      // Frequency 8 gives 8 flashes per second.
      float k = std::abs(std::sin(kTau * 0.5f * s.Frequency * time_)) * (s.Loop ? 1.0f : 1.0f - phase);
      SetColorOf(o, Lerp(baseColor_, s.FlashColor, k));
      break;
    }
    case UiMotion::Pulse: o.SetLocalScale(baseScale_ * (1.0f + s.Amplitude * wave)); break;
    case UiMotion::Pop: {
      // Grows from nothing with a slight overshoot (a panel opening).
      constexpr float c1 = 1.70158f, c3 = c1 + 1;
      float t = phase - 1;
      float k = 1 + c3 * t * t * t + c1 * t * t;
      o.SetLocalScale(baseScale_ * k);
      break;
    }
    // Uses the running time and not the phase, so a looping spin doesn't jump back at the end of
    // each period.
    case UiMotion::Spin: o.SetLocalRotation(baseRotation_ * Quaternion::Euler(0, 0, s.Amplitude * time_)); break;
    case UiMotion::Bob: o.SetLocalPosition(basePosition_ + Vector3{0, s.Amplitude * wave, 0}); break;
    case UiMotion::Blink: {
      Color c = baseColor_;
      // Hidden during the second half of each wave: at Frequency 8, visible for 0.0625 s and then
      // hidden for as long.
      if (wave < 0) c.a = 0;
      SetColorOf(o, c);
      break;
    }
  }
}

void UiAnimator::OnShown() {
  if (current_ < 0 && !States.empty()) {
    // A default name that matches no state falls back to the first state.
    int first = DefaultState.empty() ? 0 : FindState(DefaultState);
    Enter(first < 0 ? 0 : first);
  } else if (current_ >= 0) {
    // A state chosen before the object was shown starts over from time 0, with the pose captured
    // anew.
    Enter(current_);
  }
}

void UiAnimator::OnHidden() {
  RestoreBase();
  // A switched-off animation starts from its default state when switched on again.
  current_ = -1;
  time_ = 0;
  finishedWithoutDefault_ = false;
}

void UiAnimator::OnFrame() {
  if (current_ < 0 && !States.empty() && !finishedWithoutDefault_) OnShown();  // states given after it was shown
  if (current_ < 0) return;
  time_ += UseUnscaledTime ? Time().unscaledDeltaTime : Time().DeltaTime();
  const UiAnimationState& s = States[size_t(current_)];
  if (!s.Loop && time_ >= s.Duration) {
    std::string next = !s.Next.empty() ? s.Next : DefaultState;
    int index = next.empty() ? 0 : FindState(next);
    // A moving one-shot that would follow itself stops instead of repeating; repeating is what
    // Loop is for. A motionless state may re-enter itself, which only resets its time and keeps it
    // current.
    if (index == current_ && s.Motion != UiMotion::None) index = -1;
    RestoreBase();
    if (index < 0) {
      current_ = -1;
      // Keeps OnFrame from starting the default state again on the next frame. Play and OnHidden
      // clear it.
      finishedWithoutDefault_ = true;
      return;
    }
    Enter(index);
    return;
  }
  Apply();
}

bool FieldCodec<UiAnimationState>::Read(const DataNode& n, UiAnimationState& v, LoadContext& ctx, std::string& e) {
  if (!detail::ExpectKind(n, DataNode::Kind::Object, e)) return false;
  // The order must match UiMotion, since the index found here is cast to the enum.
  static const char* const kMotions[] = {"None", "Shake", "Flash", "Pulse", "Pop", "Spin", "Bob", "Blink"};
  // Filled in separately and moved to v only at the end, so a failed read leaves v unchanged;
  // absent keys keep the struct's defaults.
  UiAnimationState s;
  for (const auto& [key, value] : n.members) {
    bool ok = true;
    if (key == "name") ok = FieldCodec<std::string>::Read(value, s.Name, ctx, e);
    else if (key == "motion") {
      std::string m;
      ok = FieldCodec<std::string>::Read(value, m, ctx, e);
      bool known = false;
      for (int i = 0; i < 8; ++i)
        if (m == kMotions[i]) s.Motion = UiMotion(i), known = true;
      if (ok && !known) {
        e = "unknown motion \"" + m + "\" (None, Shake, Flash, Pulse, Pop, Spin, Bob, Blink)";
        ok = false;
      }
    } else if (key == "duration") ok = FieldCodec<float>::Read(value, s.Duration, ctx, e);
    else if (key == "amplitude") ok = FieldCodec<float>::Read(value, s.Amplitude, ctx, e);
    else if (key == "frequency") ok = FieldCodec<float>::Read(value, s.Frequency, ctx, e);
    else if (key == "loop") ok = FieldCodec<bool>::Read(value, s.Loop, ctx, e);
    else if (key == "next") ok = FieldCodec<std::string>::Read(value, s.Next, ctx, e);
    else if (key == "color") ok = FieldCodec<Color>::Read(value, s.FlashColor, ctx, e);
    else {
      e = "unknown animation state key \"" + key + "\"";
      ok = false;
    }
    if (!ok) return false;
  }
  if (s.Name.empty()) {
    e = "an animation state needs a \"name\"";
    return false;
  }
  v = std::move(s);
  return true;
}

SHACKLE_COMPONENT(UiAnimator)

}  // namespace shackle
