// Sits on the level-complete panel: the native ad shows while the panel is on screen.
#pragma once

#include "platform/core/Core.h"

namespace shackle {

class TqWinsettle : public Component {
 public:
  void OnShown() override;
  void OnHidden() override;
  static void Describe(ClassBuilder<TqWinsettle>&) {}
};

}  // namespace shackle
