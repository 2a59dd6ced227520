// The input state as the game reads it: pointer edges, keys, and the joystick axes fed by keys or a pad.
#include <gtest/gtest.h>

#include "platform/input/Input.h"

namespace shackle {
namespace {

// Feeds raw pointer, key, pad and focus changes into Input and reads back what game code would see
// in a frame. A press, release or focus change is visible until EndFrame, while held state
// outlasts it, so the position of each EndFrame call decides what the next checks may expect.
TEST(InputTest, PointerPressAndReleaseAreEdgesOfOneFrame) {
  Engine engine;
  Input& input = engine.Service<Input>();
  input.SetPointer({100, 200}, true);
  EXPECT_TRUE(input.PointerPressed());
  EXPECT_TRUE(input.PointerHeld());
  EXPECT_EQ(input.PointerPosition(), (Vector2{100, 200}));
  input.EndFrame();
  EXPECT_FALSE(input.PointerPressed());
  EXPECT_TRUE(input.PointerHeld());
  input.SetPointer({120, 210}, true);
  EXPECT_FALSE(input.PointerPressed()) << "moving while held is not a new press";
  input.SetPointer({120, 210}, false);
  EXPECT_TRUE(input.PointerReleased());
  EXPECT_FALSE(input.PointerHeld());
  input.EndFrame();
  EXPECT_FALSE(input.PointerReleased());
}

TEST(InputTest, KeysHaveAPressedFrameAndStayHeldUntilReleased) {
  Engine engine;
  Input& input = engine.Service<Input>();
  input.PressKey("escape");
  EXPECT_TRUE(input.KeyPressed("escape"));
  EXPECT_TRUE(input.KeyHeld("escape"));
  input.EndFrame();
  input.PressKey("escape");  // a repeat while held
  EXPECT_FALSE(input.KeyPressed("escape"));
  input.ReleaseKey("escape");
  EXPECT_FALSE(input.KeyHeld("escape"));
}

TEST(InputTest, StickComesFromThePadOrTheKeys) {
  struct Case {
    std::vector<std::string> keys;
    Vector2 expected;
  };
  // Two held keys give (-1, 1), whose length is the square root of 2; dividing by it leaves about
  // 0.707 on each axis.
  const float d = 1.0f / std::sqrt(2.0f);
  const Case cases[] = {
      {{}, {0, 0}},
      {{"up"}, {0, 1}},
      {{"s"}, {0, -1}},
      {{"left", "up"}, {-d, d}},  // diagonals are not longer than straight runs
      {{"a", "d"}, {0, 0}},
  };
  // A fresh engine for each case keeps keys held in one from leaking into the next.
  for (const Case& c : cases) {
    Engine engine;
    Input& input = engine.Service<Input>();
    for (const auto& k : c.keys) input.PressKey(k);
    Vector2 s = input.Stick();
    EXPECT_NEAR(s.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(s.y, c.expected.y, 1e-5f);
  }
  Engine engine;
  Input& input = engine.Service<Input>();
  input.PressKey("up");
  // The up key alone would give (0, 1), so getting the pad's exact values back shows that the two
  // are neither added nor normalised.
  input.SetStick({0.5f, -0.25f});
  EXPECT_EQ(input.Stick(), (Vector2{0.5f, -0.25f})) << "a deflected pad wins over the keys";
}

TEST(InputTest, FocusChangesAreReportedOnce) {
  Engine engine;
  Input& input = engine.Service<Input>();
  input.SetFocus(false);
  EXPECT_TRUE(input.FocusLost());
  EXPECT_FALSE(input.HasFocus());
  input.EndFrame();
  // Focus is already lost here, so setting the same state again must not count as a change.
  input.SetFocus(false);
  EXPECT_FALSE(input.FocusLost());
  input.SetFocus(true);
  EXPECT_TRUE(input.FocusGained());
}

}  // namespace
}  // namespace shackle
