// An interface rectangle: anchors in the parent's rectangle, a pivot, a size and a position from the
// anchors. Layout (UiService, once a frame) turns them into the object's local position, in the
// parent's reference units, so world positions are target pixels and code may move an element with
// the ordinary transform calls (SetPosition, SetLocalPosition, tweens): the anchored position
// follows.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace shackle {

// A rectangle in some frame: min corner and size.
struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

class RectTransform : public Component {
 public:
  Vector2 AnchorMin{0.5f, 0.5f};
  Vector2 AnchorMax{0.5f, 0.5f};
  Vector2 Pivot{0.5f, 0.5f};
  // Size beyond the anchors' span: the whole size when both anchors are equal.
  Vector2 SizeDelta{100, 100};
  // The pivot's offset from the anchors' reference point (reference units). Read from data; kept in
  // step with the object's local position at each layout.
  Vector2 AnchoredPosition{0, 0};

  RectTransform() = default;
  RectTransform(const RectTransform& other);

  // The rectangle in the object's own local frame (the pivot at 0, 0), reference units.
  UiRect Rect() const { return rect_; }
  // The axis-aligned rectangle in target pixels (origin bottom-left) after scale and rotation.
  UiRect PixelRect() const { return pixelRect_; }
  // Moves the element now: the local position is set from the last layout's anchors.
  void SetAnchoredPosition(Vector2 position);
  void SetSize(Vector2 size);
  // True once laid out under a canvas.
  bool IsLaidOut() const { return laidOut_; }

  void OnCreate() override;

  static void Describe(ClassBuilder<RectTransform>& c) {
    SHACKLE_FIELD(c, AnchorMin);
    SHACKLE_FIELD(c, AnchorMax);
    SHACKLE_FIELD(c, Pivot);
    SHACKLE_FIELD(c, SizeDelta);
    SHACKLE_FIELD(c, AnchoredPosition);
  }

 private:
  friend class UiService;
  // Places the element in a parent rectangle (parent-local reference units).
  void Layout(const UiRect& parent);

  UiRect rect_, pixelRect_;
  Vector2 anchorReference_;  // of the last layout, parent-local
  Vector2 lastWritten_;      // local x, y this component last set
  Vector3 startLocal_;       // where a copy or a loaded object stood when made: code moved it if it differs
  bool hasStartLocal_ = false;
  bool laidOut_ = false;
};

}  // namespace shackle
