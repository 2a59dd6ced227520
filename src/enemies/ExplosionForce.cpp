// Registration of the wall and tower force setting.
#include "enemies/ExplosionForce.h"

namespace shackle {
SHACKLE_COMPONENT(ExplosionForce)
}  // namespace shackle
