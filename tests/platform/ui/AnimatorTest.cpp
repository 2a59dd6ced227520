// Interface animations: the "Button Invalid" trigger plays and returns; switching the animation off
// restores the object; spin and pulse follow their clocks.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace shackle::uitest {
namespace {

// Steps UiAnimator, Spin and Pulse at 60 frames a second and checks what they do to an object's
// position, tint, rotation and scale. The animator tests share this white button, whose states are
// a still Idle, a half-second shake and a half-second flash. They run one frame before starting a
// state, then step past the duration or stop short of it.
UiAnimator& InvalidButton(UiScene& s, SceneObject*& out) {
  SceneObject& b = s.Box("ButtonFree_Skin", {300, 120}, {0, 0});
  b.AddComponent<UiImage>().Tint = Color::White();
  auto& a = b.AddComponent<UiAnimator>();
  UiAnimationState idle;
  idle.Name = "Idle";
  UiAnimationState invalid;
  invalid.Name = "Button Invalid";
  invalid.Motion = UiMotion::Shake;
  invalid.Duration = 0.5f;
  invalid.Amplitude = 30;
  invalid.Frequency = 7;
  UiAnimationState flash;
  flash.Name = "Flash";
  flash.Motion = UiMotion::Flash;
  flash.Duration = 0.5f;
  flash.Frequency = 2;
  a.States = {idle, invalid, flash};
  out = &b;
  return a;
}

TEST(UiAnimatorTest, ButtonInvalidPlaysItsShakeThenReturnsToIdle) {
  UiScene s;
  SceneObject* b = nullptr;
  UiAnimator& a = InvalidButton(s, b);
  s.Frame();
  Vector3 rest = b->LocalPosition();
  EXPECT_TRUE(a.IsInState("Idle"));
  ASSERT_TRUE(a.SetTrigger("Button Invalid"));
  EXPECT_TRUE(a.IsInState("Button Invalid"));
  float furthest = 0;
  for (int i = 0; i < 20; ++i) {
    s.Frame();
    // Twenty frames are 0.33 s, over two swings at 7 Hz, so the largest offset is caught whichever
    // side the shake starts on.
    furthest = std::max(furthest, std::abs(b->LocalPosition().x - rest.x));
    EXPECT_NEAR(b->LocalPosition().y, rest.y, 1e-4f);
  }
  EXPECT_GT(furthest, 10) << "it visibly shakes";
  EXPECT_TRUE(a.IsInState("Button Invalid")) << "still playing at 0.33 s";
  // Fifteen more make 35 frames, 0.58 s, just past the 0.5 s duration.
  for (int i = 0; i < 15; ++i) s.Frame();
  EXPECT_TRUE(a.IsInState("Idle"));
  EXPECT_NEAR(b->LocalPosition().x, rest.x, 1e-4f) << "back where it was";
  EXPECT_FALSE(a.SetTrigger("No Such Trigger"));
  EXPECT_TRUE(a.IsInState("Idle"));
}

TEST(UiAnimatorTest, AFlashTintsThePictureAndSwitchingOffRestoresIt) {
  UiScene s;
  SceneObject* b = nullptr;
  UiAnimator& a = InvalidButton(s, b);
  s.Frame();
  a.Play("Flash");
  for (int i = 0; i < 8; ++i) s.Frame();  // a quarter period: near the flash colour
  Color c = b->GetComponent<UiImage>()->Tint;
  EXPECT_LT(c.g, 0.8f);
  // No frame runs after either switch, so SetEnabled itself has to restore the tint and enter
  // Idle.
  a.SetEnabled(false);  // "stop the card's animation"
  EXPECT_EQ(b->GetComponent<UiImage>()->Tint, Color::White());
  EXPECT_EQ(a.CurrentState(), "");
  a.SetEnabled(true);
  EXPECT_TRUE(a.IsInState("Idle"));
}

TEST(UiAnimatorTest, APanelAnimationRunsWhilePausedUnlessToldToUseGameTime) {
  for (bool unscaled : {true, false}) {
    UiScene s;
    SceneObject* b = nullptr;
    UiAnimator& a = InvalidButton(s, b);
    a.UseUnscaledTime = unscaled;
    s.engine.SetTimeScale(0);
    s.Frame();
    a.SetTrigger("Button Invalid");
    // Forty frames are 0.67 s of unscaled time, enough to finish the shake; at time scale 0 the
    // game clock stands still and the shake never ends.
    for (int i = 0; i < 40; ++i) s.Frame();
    EXPECT_EQ(a.IsInState("Idle"), unscaled) << unscaled;
  }
}

TEST(UiAnimatorTest, SpinAndPulseFollowTheirClocks) {
  UiScene s;
  SceneObject& rays = s.Box("Rays", {400, 400}, {0, 0});
  auto& spin = rays.AddComponent<Spin>();
  spin.DegreesPerSecond = 90;
  SceneObject& gift = s.Box("Gift", {200, 200}, {0, 0});
  // A resting scale other than 1 shows that the pulse returns to the object's own scale.
  gift.SetLocalScale({2, 2, 2});
  auto& pulse = gift.AddComponent<Pulse>();
  pulse.Amplitude = 0.1f;
  pulse.Frequency = 0.5f;
  s.Frame();
  s.engine.SetTimeScale(0);
  for (int i = 0; i < 30; ++i) s.Frame();  // 15 frames more than a quarter second
  // The frame before the pause counts too: 31 frames of 1.5 degrees make 46.5, and the tolerance
  // is less than one frame's turn.
  EXPECT_NEAR(rays.LocalEulerAngles().z, 90 * 31 / 60.0f, 0.5f) << "unscaled: spins while paused";
  EXPECT_GT(gift.LocalScale().x, 2.0f);
  spin.UseUnscaledTime = false;
  float z = rays.LocalEulerAngles().z;
  for (int i = 0; i < 10; ++i) s.Frame();
  EXPECT_NEAR(rays.LocalEulerAngles().z, z, 1e-3f) << "game clock: still while paused";
  pulse.SetEnabled(false);
  EXPECT_EQ(gift.LocalScale(), (Vector3{2, 2, 2})) << "the resting scale comes back";
}

}  // namespace
}  // namespace shackle::uitest
