// The prisoner's role.
#include "player/Character.h"

#include "platform/core/Engine.h"

namespace shackle {

SHACKLE_COMPONENT(Character)

void Character::YouLose() {
  IsWasted = true;
  // The hub lives in the level folder, above this one; reach it by its tag and operation name.
  if (SceneObject* hub = GetEngine().FindWithTag("MainGame"))
    for (const auto& component : hub->Components())
      if (CallOperation(*component, "YouLose")) break;
}

}  // namespace shackle
