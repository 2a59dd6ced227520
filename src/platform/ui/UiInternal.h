// Pieces the interface service's files share and nothing outside src/platform/ui needs: the tween and
// hit-target records behind UiService's private lists, and the canvas-nesting test.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Tween.h"
#include "platform/ui/UiGeometry.h"

namespace shackle {

enum class UiTweenKind : uint8_t { LocalPosition, Position, Scale, Alpha };

struct UiTween {
  uint64_t id = 0;
  ObjectRef target;
  UiTweenKind kind = UiTweenKind::LocalPosition;
  Vector3 from, to;
  float duration = 0, elapsed = 0, delay = 0;
  Ease ease = Ease::Linear;
  bool gameTime = false, started = false, done = false;
  std::function<void()> onComplete;
};

// A raycast target found by the last layout, with the mask rectangle it was clipped to.
struct UiHitTarget {
  SceneObject* object;
  UiRect rect;
  bool clipped;
  UiRect clip;  // target pixels
};

// A canvas nested in another is laid out as an element of the outer one, not placed on the target.
inline bool HasCanvasAbove(const SceneObject& o) {
  for (const SceneObject* p = o.Parent(); p; p = p->Parent())
    if (p->GetComponent<Canvas>()) return true;
  return false;
}

}  // namespace shackle
