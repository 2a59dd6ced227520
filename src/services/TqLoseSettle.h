// Sits on the failure panel: the native ad shows while the panel is on screen.
#pragma once

#include "platform/core/Core.h"

namespace shackle {

class TqLoseSettle : public Component {
 public:
  void OnShown() override;
  void OnHidden() override;
  static void Describe(ClassBuilder<TqLoseSettle>&) {}
};

}  // namespace shackle
