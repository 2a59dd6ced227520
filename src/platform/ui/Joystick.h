// The on-screen joystick (the game finds it by the tag "Joystick"): a press inside its rectangle
// places the base under the finger (Floating) and the knob follows the drag; Horizontal() and
// Vertical() read the knob's offset over Radius, clamped to length 1, and 0 when released. With no
// drag, the keyboard arrows / WASD and the gamepad's left stick (Input::Stick()) feed the same axes.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace shackle {

class Joystick : public Component {
 public:
  // Knob travel for a full deflection, reference units.
  float Radius = 130;
  // The base appears where the press starts; otherwise it stays at its resting place.
  bool Floating = true;
  // Resting place of the base in the rectangle (0..1 each way).
  Vector2 RestPosition{0.5f, 0.22f};
  float BaseSize = 320, KnobSize = 150;
  std::string BaseSprite = "joystick_base";
  std::string KnobSprite = "joystick_knob";
  Color Tint{1, 1, 1, 0.85f};
  // Draws the base and knob only while dragged.
  bool HideWhenIdle = false;

  float Horizontal() const { return Axes().x; }
  float Vertical() const { return Axes().y; }
  Vector2 Axes() const;
  bool IsDragged() const { return dragging_; }

  // The pointer went down on the joystick at a target pixel / was released (UiService calls these).
  void BeginDrag(Vector2 pointerPixels);
  void EndDrag();
  // Where the base and knob are drawn, target pixels.
  Vector2 BaseCenterPixels() const;
  Vector2 KnobCenterPixels() const;
  // Target pixels per reference unit along x (canvas and own scale).
  float PixelScale() const;

  void OnHidden() override { EndDrag(); }
  static void Describe(ClassBuilder<Joystick>& c) {
    SHACKLE_FIELD(c, Radius);
    SHACKLE_FIELD(c, Floating);
    SHACKLE_FIELD(c, RestPosition);
    SHACKLE_FIELD(c, BaseSize);
    SHACKLE_FIELD(c, KnobSize);
    SHACKLE_FIELD(c, BaseSprite);
    SHACKLE_FIELD(c, KnobSprite);
    c.Field("Color", &Joystick::Tint);
    SHACKLE_FIELD(c, HideWhenIdle);
  }

 private:
  Vector2 DragOffset() const;  // clamped to length 1
  bool dragging_ = false;
  Vector2 origin_;
};

}  // namespace shackle
