// Interface animations by named state: a panel's or a button's motion (shake, flash, pulse, pop-in,
// spin, bob, blink) played for a duration or looped, then back to the state it names. A trigger
// enters the state of the same name ("Button Invalid" shakes and flashes the button, then returns to
// its idle state). Disabling the component stops the motion and puts the object back as it was.
// Runs on the unscaled clock by default, so pause panels move while the game is paused.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace shackle {

enum class UiMotion { None, Shake, Flash, Pulse, Pop, Spin, Bob, Blink };

struct UiAnimationState {
  std::string Name;
  UiMotion Motion = UiMotion::None;
  float Duration = 0.5f;   // seconds; a looping state repeats this period
  float Amplitude = 20;    // shake / bob: reference units; pulse: scale fraction; spin: degrees per second
  float Frequency = 8;     // shakes, pulses or blinks per second
  bool Loop = false;
  std::string Next;        // where a finished state goes; empty: the default state
  Color FlashColor{1, 0.25f, 0.25f, 1};
};

class UiAnimator : public Component {
 public:
  std::vector<UiAnimationState> States;
  // The state at start and after a finished state without Next; empty: the first state.
  std::string DefaultState;
  bool UseUnscaledTime = true;

  // Enters the state named like the trigger; false (nothing changes) when there is none.
  bool SetTrigger(const std::string& trigger);
  bool Play(const std::string& state);
  bool IsInState(const std::string& state) const { return current_ >= 0 && States[size_t(current_)].Name == state; }
  std::string CurrentState() const { return current_ >= 0 ? States[size_t(current_)].Name : std::string(); }
  // Seconds spent in the current state.
  float StateTime() const { return time_; }

  void OnShown() override;
  void OnHidden() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<UiAnimator>& c) {
    SHACKLE_FIELD(c, States);
    SHACKLE_FIELD(c, DefaultState);
    SHACKLE_FIELD(c, UseUnscaledTime);
    c.Operation("SetTrigger", &UiAnimator::SetTriggerOperation);
  }

 private:
  void SetTriggerOperation(const std::string& trigger) { SetTrigger(trigger); }
  int FindState(const std::string& name) const;
  void Enter(int state);
  void CaptureBase();
  void RestoreBase();
  void Apply();

  int current_ = -1;
  float time_ = 0;
  bool captured_ = false;
  bool finishedWithoutDefault_ = false;
  Vector3 basePosition_, baseScale_;
  Quaternion baseRotation_;
  Color baseColor_;
};

template <>
struct FieldCodec<UiAnimationState> {
  static constexpr bool kHoldsReferences = false;
  static const char* TypeName() { return "animation state"; }
  static bool Read(const DataNode& n, UiAnimationState& v, LoadContext& ctx, std::string& e);
};

}  // namespace shackle
