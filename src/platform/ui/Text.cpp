// Registration of the interface text.
#include "platform/ui/Text.h"

namespace shackle {

SHACKLE_COMPONENT(Text)

}  // namespace shackle
