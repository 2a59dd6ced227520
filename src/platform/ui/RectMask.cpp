// Registration of the rectangle mask.
#include "platform/ui/RectMask.h"

namespace shackle {

SHACKLE_COMPONENT(RectMask)

}  // namespace shackle
