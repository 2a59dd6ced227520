// Clips the element's children (and its own picture) to its rectangle on screen: a scrolling list,
// a bar whose fill slides in. Presses outside the rectangle do not reach the clipped children. The
// clip is the rectangle's axis-aligned pixel bounds; masks inside masks clip to their overlap.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace shackle {

class RectMask : public Component {
 public:
  static void Describe(ClassBuilder<RectMask>&) {}
};

}  // namespace shackle
