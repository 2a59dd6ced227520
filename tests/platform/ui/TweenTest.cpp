// Tweens: easing curves, end values, one completion call, Kill, restarts (the notice line) and clocks.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"

namespace shackle::uitest {
namespace {

// Checks the easing functions directly, then moves, scales and fades objects in a headless scene.
// Each Frame call advances a sixtieth of a second, so the loop counts stand for durations: 72
// frames make 1.2 seconds. Completion callbacks write to local counters, which show whether a
// tween completed, how often, and which of two did.
TEST(UiTween, EasingCurvesHitTheirKnownValues) {
  // In-out cubic is 4t³ in its first half, so 0.25 gives 0.0625, and mirrored in the second, so
  // 0.75 gives 0.9375. The last two rows require times outside 0 to 1 to be held at the ends.
  struct Case {
    Ease ease;
    float t, value;
  } cases[] = {
      {Ease::Linear, 0.3f, 0.3f},      {Ease::InQuad, 0.5f, 0.25f},     {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},  {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InOutCubic, 0.5f, 0.5f},
      {Ease::InOutCubic, 0.75f, 0.9375f}, {Ease::InOutCubic, -1, 0},     {Ease::InOutCubic, 2, 1},
  };
  for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.value, 1e-5f) << int(c.ease) << " at " << c.t;
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                 Ease::InOutCubic, Ease::OutBack}) {
    // Even the curve that overshoots must start at 0 and end at 1, or a tween would jump at its
    // start or miss its target.
    EXPECT_NEAR(Evaluate(e, 0), 0, 1e-5f) << int(e);
    EXPECT_NEAR(Evaluate(e, 1), 1, 1e-5f) << int(e);
  }
  EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f) << "overshoots";
}

// The notice line: up to local height 300 over 1.2 s, in-out cubic, then a reset on completion.
TEST(UiTween, AMoveFollowsItsEasingReachesTheEndAndCompletesOnce) {
  UiScene s;
  SceneObject& line = s.Box("Notice", {600, 80}, {0, 0});
  s.Frame();
  // Read after a frame, so that the layout has placed the line before its rest is noted.
  Vector3 rest = line.LocalPosition();
  int completions = 0;
  TweenHandle h = s.ui.MoveLocal(line, {rest.x, 300, 0}, 1.2f, Ease::InOutCubic).OnComplete([&] { ++completions; });
  for (int frame = 1; frame <= 36; ++frame) s.Frame();  // 0.6 s: half way
  EXPECT_NEAR(line.LocalPosition().y, rest.y + (300 - rest.y) * 0.5f, 0.5f);
  // 36 + 18 = 54 frames are 0.9 s, three quarters of 1.2 s, where the curve stands at 0.9375.
  for (int frame = 1; frame <= 18; ++frame) s.Frame();  // 0.9 s
  EXPECT_NEAR(line.LocalPosition().y, rest.y + (300 - rest.y) * Evaluate(Ease::InOutCubic, 0.75f), 0.5f);
  EXPECT_TRUE(h.IsPlaying());
  // This makes 94 frames where 72 suffice; the surplus would expose a second completion call or a
  // movement past the end.
  for (int frame = 1; frame <= 40; ++frame) s.Frame();
  EXPECT_FLOAT_EQ(line.LocalPosition().y, 300);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(h.IsPlaying());
  EXPECT_EQ(s.ui.RunningTweenCount(), 0u);
  // The layout keeps the tweened place.
  EXPECT_NEAR(line.GetComponent<RectTransform>()->AnchoredPosition.y, 300, 0.01f);
}

TEST(UiTween, KillStopsWithoutCompletionAndARestartBeginsFromTheRestingPlace) {
  UiScene s;
  SceneObject& line = s.Box("Notice", {600, 80}, {0, 0});
  s.Frame();
  int completions = 0;
  TweenHandle first = s.ui.MoveLocal(line, {0, 300, 0}, 1.2f, Ease::InOutCubic).OnComplete([&] { ++completions; });
  // Half a second in, the curve is at about 0.29, so the line stands near 87, clearly under way.
  for (int i = 0; i < 30; ++i) s.Frame();
  float stoppedAt = line.LocalPosition().y;
  EXPECT_GT(stoppedAt, 10);
  first.Kill();
  line.SetLocalPosition({0, 0, 0});  // the reset of a notice shown during a running one
  // Adds 10 where the first adds 1, so the total tells them apart: 10 means the second alone, 11
  // both.
  TweenHandle second = s.ui.MoveLocal(line, {0, 300, 0}, 1.2f, Ease::InOutCubic).OnComplete([&] { completions += 10; });
  s.Frame();
  EXPECT_FALSE(first.IsPlaying());
  EXPECT_TRUE(second.IsPlaying());
  EXPECT_LT(line.LocalPosition().y, 1) << "the new movement starts from the rest";
  // 81 frames in all outlast the second tween, and would also have outlasted the first had it not
  // been killed.
  for (int i = 0; i < 80; ++i) s.Frame();
  EXPECT_EQ(completions, 10) << "only the second one completed";
  first.Kill();  // a finished handle is harmless
  TweenHandle none;
  EXPECT_FALSE(none.IsPlaying());
  // A handle that never belonged to a tween must accept the same calls.
  none.Kill();
}

TEST(UiTween, ScaleFadeAndClocksWhilePaused) {
  UiScene s;
  SceneObject& card = s.Box("Card", {100, 100}, {0, 0});
  auto& image = card.AddComponent<UiImage>();
  s.Frame();
  s.engine.SetTimeScale(0);
  s.ui.Scale(card, {2, 2, 1}, 0.5f, Ease::OutQuad);
  TweenHandle fade = s.ui.Fade(card, 0.0f, 0.5f).UseGameTime();
  // 40 frames exceed the 30 that half a second needs, so the scale finishes while the fade has not
  // moved.
  for (int i = 0; i < 40; ++i) s.Frame();
  EXPECT_FLOAT_EQ(card.LocalScale().x, 2) << "unscaled by default: moves while paused";
  EXPECT_FLOAT_EQ(image.Tint.a, 1) << "on the game clock: frozen while paused";
  EXPECT_TRUE(fade.IsPlaying());
  s.engine.SetTimeScale(1);
  for (int i = 0; i < 40; ++i) s.Frame();
  EXPECT_FLOAT_EQ(image.Tint.a, 0);
}

TEST(UiTween, ATweenOfADestroyedObjectEndsWithoutCompletionAndACallbackMayChain) {
  UiScene s;
  SceneObject& coin = s.Box("Coin", {50, 50}, {0, 0});
  SceneObject& other = s.Box("Other", {50, 50}, {0, 0});
  int completions = 0;
  TweenHandle h = s.ui.Move(coin, {10, 10, 0}, 1.0f).OnComplete([&] { ++completions; });
  s.Frame();
  s.engine.Destroy(&coin);
  // The handle is read only after another frame, in which the service can notice that the object
  // is gone.
  s.Frame();
  EXPECT_FALSE(h.IsPlaying());
  // A completion that starts the next movement (a two-leg flight).
  bool secondLeg = false;
  // The callbacks capture locals by reference, so both legs must end before the test does. Each
  // leg takes about 6 frames, and the 20 below cover the two.
  s.ui.Move(other, {100, 100, 0}, 0.1f).OnComplete([&] {
    s.ui.Move(other, {200, 100, 0}, 0.1f).OnComplete([&] { secondLeg = true; });
  });
  for (int i = 0; i < 20; ++i) s.Frame();
  EXPECT_TRUE(secondLeg);
  EXPECT_NEAR(other.Position().x, 200, 1e-3f);
  EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace shackle::uitest
