// The prisoner's steering: the speed the loadout sets, and the start of play on the first joystick
// deflection. Running and turning come with the full controller.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace shackle {

class PlayerController : public Component {
 public:
  float moveSpeed = 500.0f;  // the editor speed; powers raise it to 600 or 700

  void OnFrame() override;

  static void Describe(ClassBuilder<PlayerController>& c) { c.Field("moveSpeed", &PlayerController::moveSpeed); }

 private:
  bool toldHub_ = false;  // PlayGame was called for this level
};

}  // namespace shackle
