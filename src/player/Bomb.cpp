// The dragged ball's role.
#include "player/Bomb.h"

namespace shackle {
SHACKLE_COMPONENT(Bomb)
}  // namespace shackle
