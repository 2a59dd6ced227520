// Registration of the furniture's sound holder.
#include "enemies/PrisonAccessories.h"

namespace shackle {
SHACKLE_COMPONENT(PrisonAccessories)
}  // namespace shackle
