// The two-ball rig's role.
#include "player/ModeRotationBall.h"

namespace shackle {
SHACKLE_COMPONENT(ModeRotationBall)
}  // namespace shackle
