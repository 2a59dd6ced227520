// Joystick axes from a drag, the keys or the gamepad.
#include "platform/ui/Joystick.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"

namespace shackle {

// Turns a drag into axes: BeginDrag fixes the origin, DragOffset measures the pointer from it, and
// Axes falls back to the input service's stick when the drag gives zero. The drawing positions
// come from the same offset.
float Joystick::PixelScale() const {
  float s = Object().LossyScale().x;
  return s > 0 ? s : 1.0f;
}

Vector2 Joystick::DragOffset() const {
  const Input* input = GetEngine().FindService<Input>();
  if (!dragging_ || !input) return {};
  // With Radius 130 and scale 2, 260 pixels is full deflection.
  Vector2 d = (input->PointerPosition() - origin_) / (Radius * PixelScale());
  float len = d.Length();
  return len > 1.0f ? d / len : d;
}

Vector2 Joystick::Axes() const {
  if (!IsActiveAndEnabled()) return {};
  Vector2 drag = DragOffset();
  if (drag.x != 0.0f || drag.y != 0.0f) return drag;
  if (const Input* input = GetEngine().FindService<Input>()) return input->Stick();
  return {};
}

void Joystick::BeginDrag(Vector2 pointerPixels) {
  // Must come before dragging_ is set, since BaseCenterPixels returns origin_ during a drag.
  origin_ = Floating ? pointerPixels : BaseCenterPixels();
  dragging_ = true;
}

void Joystick::EndDrag() { dragging_ = false; }

Vector2 Joystick::BaseCenterPixels() const {
  if (dragging_) return origin_;
  UiRect r;
  if (const RectTransform* rt = Object().GetComponent<RectTransform>()) r = rt->Rect();
  Vector3 p = Object().TransformPoint({r.x + r.width * RestPosition.x, r.y + r.height * RestPosition.y, 0});
  return {p.x, p.y};
}

Vector2 Joystick::KnobCenterPixels() const {
  // While dragged the knob ignores keys and gamepad.
  Vector2 axes = dragging_ ? DragOffset() : Axes();
  return BaseCenterPixels() + axes * (Radius * PixelScale());
}

SHACKLE_COMPONENT(Joystick)

}  // namespace shackle
