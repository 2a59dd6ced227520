// Registration of the interface image under its data name.
#include "platform/ui/UiImage.h"

namespace shackle {

[[maybe_unused]] static const ComponentClass& registeredUiImage = RegisterComponent<UiImage>("Image");

}  // namespace shackle
