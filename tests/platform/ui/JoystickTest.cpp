// The joystick: a drag that starts in its area gives the direction and a magnitude clamped to 1, the
// keys and the gamepad feed the same axes, a release gives 0.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace shackle::uitest {
namespace {

// Drives a joystick through simulated pointer, key and stick input and reads back its axes, which
// share one scale: 65 target pixels of drag make a full deflection. Each test builds its own
// scene, whose constructor adds the joystick and runs a frame so that its area is laid out before
// the first press. Within a test the input state persists, so keys and presses must be released
// before an unrelated check.
struct JoystickScene : UiScene {
  JoystickScene() {
    // The lower half of the screen; 130 reference units of travel = 65 target pixels.
    SceneObject& area = Element("Joystick", {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    area.SetTag("Joystick");
    joystick = &area.AddComponent<Joystick>();
    Frame();
  }
  Joystick* joystick = nullptr;
};

TEST(UiJoystick, ADragGivesItsDirectionAndAMagnitudeClampedToOne) {
  struct Case {
    Vector2 drag;  // pixels from the press
    Vector2 axes;
  } cases[] = {
      {{65, 0}, {1, 0}},          {{-32.5f, 0}, {-0.5f, 0}}, {{0, 13}, {0, 0.2f}},
      {{0, -650}, {0, -1}},       {{300, 300}, {0.7071f, 0.7071f}}, {{-39, 52}, {-0.6f, 0.8f}},
  };
  for (const Case& c : cases) {
    // A fresh scene per case. The drag {-39, 52} is exactly 65 px long and gives {-0.6, 0.8}; {0,
    // -650} is ten times too long and is cut to -1.
    JoystickScene s;
    Vector2 start{200, 150};
    s.PointerDown(start);
    EXPECT_TRUE(s.joystick->IsDragged());
    // The pointer moves while still held, and the axes are read without a call to Frame in
    // between.
    s.input.SetPointer(start + c.drag, true);
    EXPECT_NEAR(s.joystick->Horizontal(), c.axes.x, 1e-3f) << c.drag.x << "," << c.drag.y;
    EXPECT_NEAR(s.joystick->Vertical(), c.axes.y, 1e-3f) << c.drag.x << "," << c.drag.y;
    EXPECT_LE(s.joystick->Axes().Length(), 1.0001f);
    // Drawn: the base under the press, the knob at the deflection.
    Vector2 knob = s.joystick->KnobCenterPixels();
    EXPECT_NEAR(knob.x, start.x + c.axes.x * 65, 0.01f);
    EXPECT_NEAR(knob.y, start.y + c.axes.y * 65, 0.01f);
    s.PointerUp(start + c.drag);
    EXPECT_FALSE(s.joystick->IsDragged());
    EXPECT_EQ(s.joystick->Horizontal(), 0.0f);
    EXPECT_EQ(s.joystick->Vertical(), 0.0f);
  }
}

TEST(UiJoystick, APressOutsideItsAreaOrOnAButtonAboveDoesNotDrag) {
  JoystickScene s;
  s.PointerDown({200, 700});  // the upper half
  s.input.SetPointer({260, 700}, true);
  EXPECT_FALSE(s.joystick->IsDragged());
  EXPECT_EQ(s.joystick->Horizontal(), 0.0f);
  // Ends the first press, so that the one on the button starts anew.
  s.PointerUp({260, 700});
  // At half scale this is a 100 px square in the bottom-left corner, so (50, 50) lies in both the
  // button and the joystick area.
  SceneObject& pause = s.Element("Pause", {0, 0}, {0, 0}, {0, 0}, {200, 200}, {0, 0});
  pause.AddComponent<UiImage>();
  pause.AddComponent<Button>();
  s.Frame();
  s.PointerDown({50, 50});
  EXPECT_FALSE(s.joystick->IsDragged()) << "the button drawn over the joystick area takes the press";
}

TEST(UiJoystick, KeysAndTheGamepadFeedTheSameAxesAndADragWins) {
  JoystickScene s;
  struct Case {
    std::vector<const char*> keys;
    Vector2 axes;
  } cases[] = {
      {{"d"}, {1, 0}}, {{"left"}, {-1, 0}}, {{"w"}, {0, 1}}, {{"down", "right"}, {0.7071f, -0.7071f}}, {{}, {0, 0}},
  };
  for (const Case& c : cases) {
    for (const char* k : c.keys) s.input.PressKey(k);
    EXPECT_NEAR(s.joystick->Horizontal(), c.axes.x, 1e-3f);
    EXPECT_NEAR(s.joystick->Vertical(), c.axes.y, 1e-3f);
    // Released before the next case, or its keys would mix in; the last case, with no keys, must
    // read 0.
    for (const char* k : c.keys) s.input.ReleaseKey(k);
  }
  s.input.SetStick({0.25f, -0.5f});
  EXPECT_NEAR(s.joystick->Horizontal(), 0.25f, 1e-5f);
  EXPECT_NEAR(s.joystick->Vertical(), -0.5f, 1e-5f);
  s.PointerDown({200, 150});
  // The stick is still deflected to 0.25, so a reading of -1 can only come from the drag.
  s.input.SetPointer({200 - 65, 150}, true);
  EXPECT_NEAR(s.joystick->Horizontal(), -1, 1e-4f) << "a drag overrides the stick";
  // Both the press and the stick are still active here, and neither may show through.
  s.joystick->Object().SetActive(false);
  EXPECT_EQ(s.joystick->Horizontal(), 0.0f) << "a hidden joystick reads 0";
}

TEST(UiJoystick, AFixedJoystickMeasuresFromItsRestingPlace) {
  JoystickScene s;
  s.joystick->Floating = false;
  Vector2 rest = s.joystick->BaseCenterPixels();
  EXPECT_NEAR(rest.x, 270, 0.01f);
  EXPECT_NEAR(rest.y, 480 * 0.22f, 0.01f);
  s.PointerDown({rest.x + 10, rest.y});
  // The press alone deflects it, with no movement, since the distance counts from the resting
  // place and not from the press.
  EXPECT_NEAR(s.joystick->Horizontal(), 10.0f / 65, 1e-4f);
}

}  // namespace
}  // namespace shackle::uitest
