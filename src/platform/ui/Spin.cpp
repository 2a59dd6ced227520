// Spinning decorations.
#include "platform/ui/Spin.h"

#include "platform/core/Engine.h"

namespace shackle {

// Multiplies the local rotation each frame by a small turn about z, sized by the chosen clock's
// frame time.
void Spin::OnFrame() {
  float dt = UseUnscaledTime ? Time().unscaledDeltaTime : Time().DeltaTime();
  Object().SetLocalRotation(Object().LocalRotation() * Quaternion::Euler(0, 0, DegreesPerSecond * dt));
}

SHACKLE_COMPONENT(Spin)

}  // namespace shackle
