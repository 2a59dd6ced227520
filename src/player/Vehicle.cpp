// The getaway car's role.
#include "player/Vehicle.h"

namespace shackle {
SHACKLE_COMPONENT(Vehicle)
}  // namespace shackle
