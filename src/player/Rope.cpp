// The rope's role.
#include "player/Rope.h"

namespace shackle {
SHACKLE_COMPONENT(Rope)
}  // namespace shackle
