// The saved world, kept to a world the build has.
#include "services/WorldScene.h"

#include <algorithm>

#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

std::string SavedWorldScene(ProgressStore& saved) {
  int world = saved.GetInt("World");
  int played = std::clamp(world, 1, kWorlds);
  if (played != world)
    LogWarning("saved \"World\" is %d, which names no world (1 to %d): playing World %d", world, kWorlds, played);
  return "World " + std::to_string(played);
}

}  // namespace shackle
