// Switching on the tutorial or the normal content of a world scene.
#include "level/ManageWorld.h"

#include "level/SavedKeys.h"
#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

SHACKLE_COMPONENT(ManageWorld)

void ManageWorld::OnCreate() {
  bool tutorial = Saved(GetEngine()).GetInt(keys::kFirstLoading) == 0;
  // The other content goes off as well, so a scene saved with both on still plays one of them.
  if (SceneObject* on = (tutorial ? Tutorial : World).Get()) on->SetActive(true);
  if (SceneObject* off = (tutorial ? World : Tutorial).Get()) off->SetActive(false);
}

}  // namespace shackle
