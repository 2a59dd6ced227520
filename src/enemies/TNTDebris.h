// A fragment of a blown-up barrel: shrinks (its scale vector's length by 1 per second) and is gone.
#pragma once

#include "platform/core/Core.h"

namespace shackle {

class TNTDebris : public Component {
 public:
  void OnFrame() override;
  static void Describe(ClassBuilder<TNTDebris>&) {}
};

}  // namespace shackle
