// Anchor and pivot layout of one rectangle.
#include "platform/ui/RectTransform.h"

#include "platform/core/Engine.h"

namespace shackle {

RectTransform::RectTransform(const RectTransform& other)
    : Component(other), AnchorMin(other.AnchorMin), AnchorMax(other.AnchorMax), Pivot(other.Pivot),
      SizeDelta(other.SizeDelta), AnchoredPosition(other.AnchoredPosition) {
  // A copy made by Instantiate may be placed by code before its first layout; remembering where the
  // original stood tells the two apart.
  if (other.IsAttached()) {
    startLocal_ = other.Object().LocalPosition();
    hasStartLocal_ = true;
  }
}

void RectTransform::OnCreate() {
  if (!hasStartLocal_) {
    startLocal_ = Object().LocalPosition();
    hasStartLocal_ = true;
  }
}

void RectTransform::Layout(const UiRect& parent) {
  SceneObject& o = Object();
  Vector2 span{(AnchorMax.x - AnchorMin.x) * parent.width, (AnchorMax.y - AnchorMin.y) * parent.height};
  Vector2 size{span.x + SizeDelta.x, span.y + SizeDelta.y};
  Vector2 reference{parent.x + (AnchorMin.x + (AnchorMax.x - AnchorMin.x) * Pivot.x) * parent.width,
                    parent.y + (AnchorMin.y + (AnchorMax.y - AnchorMin.y) * Pivot.y) * parent.height};
  Vector3 local = o.LocalPosition();
  if (!laidOut_) {
    // First layout: data places the element, unless code already moved it (Instantiate at a point,
    // SetLocalPosition right after creation): then the code's place stands.
    bool movedByCode = hasStartLocal_ && !(Near(local, startLocal_, 1e-3f));
    if (movedByCode) AnchoredPosition = Vector2{local.x, local.y} - reference;
  } else if (std::abs(local.x - lastWritten_.x) > 1e-4f || std::abs(local.y - lastWritten_.y) > 1e-4f) {
    AnchoredPosition = Vector2{local.x, local.y} - anchorReference_;
  }
  anchorReference_ = reference;
  Vector2 pos = reference + AnchoredPosition;
  if (!laidOut_ || pos.x != local.x || pos.y != local.y) o.SetLocalPosition({pos.x, pos.y, local.z});
  lastWritten_ = pos;
  rect_ = {-Pivot.x * size.x, -Pivot.y * size.y, size.x, size.y};
  laidOut_ = true;
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
  AnchoredPosition = position;
  if (!laidOut_) return;
  Vector3 local = Object().LocalPosition();
  Vector2 pos = anchorReference_ + position;
  Object().SetLocalPosition({pos.x, pos.y, local.z});
  lastWritten_ = pos;
}

void RectTransform::SetSize(Vector2 size) {
  // The part of the size the anchors stretch is known only after a layout; before it, only anchors
  // that meet in a point (no stretch) give a size by themselves.
  if (!laidOut_ && AnchorMin.x == AnchorMax.x && AnchorMin.y == AnchorMax.y)
    SizeDelta = size;
  else
    SizeDelta = {size.x - (rect_.width - SizeDelta.x), size.y - (rect_.height - SizeDelta.y)};
  rect_ = {-Pivot.x * size.x, -Pivot.y * size.y, size.x, size.y};
}

SHACKLE_COMPONENT(RectTransform)

}  // namespace shackle
