// The prisoner's steering.
#include "player/PlayerController.h"

#include "platform/core/Engine.h"
#include "platform/ui/Joystick.h"

namespace shackle {

SHACKLE_COMPONENT(PlayerController)

void PlayerController::OnFrame() {
  if (toldHub_) return;
  SceneObject* stick = GetEngine().FindWithTag("Joystick");
  Joystick* joystick = stick ? stick->GetComponent<Joystick>() : nullptr;
  if (!joystick) return;
  Vector2 axes = joystick->Axes();
  if (axes.x == 0.0f && axes.y == 0.0f) return;
  // The hub sits in the level folder above this one: reach it by its tag and operation name.
  SceneObject* hub = GetEngine().FindWithTag("MainGame");
  if (!hub) return;
  for (const auto& component : hub->Components())
    if (CallOperation(*component, "PlayGame")) {
      toldHub_ = true;
      return;
    }
}

}  // namespace shackle
